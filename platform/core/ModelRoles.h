#pragma once

#include <Qt>

// Roles our item models answer beyond Qt's own, so that views stay generic.
namespace roles {

// True on a row whose edit is pending (typed but not yet posted): Esc in a view then reverts it
// through the model's revert().
constexpr int RowEditing = Qt::UserRole + 710;

} // namespace roles
