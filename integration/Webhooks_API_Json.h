#pragma once

#include <QString>
#include <nlohmann/json.hpp>

class QSqlRecord;

namespace db {
class Query;
}

// Rows of a query as JSON objects: members are the columns in select order, named by their
// lower-cased alias; texts become strings (null: ""), numbers numbers, dates
// "yyyy-mm-dd hh:nn:ss". A null number or date is null, or 0 where the document asks for it.
enum class NumeroNulo { Nulo, Zero };

// The current row: `colunas` columns from `primeira` on (all the rest when negative).
nlohmann::ordered_json LinhaJson(const QSqlRecord &r, NumeroNulo nulo, int colunas = -1, int primeira = 0);
// Every row from the current one on.
nlohmann::ordered_json LinhasJson(db::Query &q, NumeroNulo nulo, int colunas = -1);
