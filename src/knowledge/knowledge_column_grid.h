#pragma once

#include <QHBoxLayout>

class QWidget;

// The columns of a knowledge section's table, shared by its header and its rows: the name takes
// what the others leave, after 32 points of space; type 120, created 140, actions 133 (trailing),
// then 32 points of space.
namespace KnowledgeColumnGrid {

constexpr int kLeadingSpace = 32;
constexpr int kTypeWidth = 120;
constexpr int kCreatedWidth = 140;
constexpr int kActionsWidth = 133;
constexpr int kTrailingSpace = 32;

// Lays the four cells side by side on the grid, without spacing, into a new row layout.
QHBoxLayout *row(QWidget *name, QWidget *type, QWidget *created, QWidget *actions);

} // namespace KnowledgeColumnGrid
