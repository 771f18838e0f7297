#pragma once

#include "session/U_TAVRO.h"

class QWidget;

// The utility routines that work on windows; the database ones come with the session.
void HabilitaControles(QWidget *container, bool habilita);
void OrdenaBotoesToolbar(QWidget *toolbar);
