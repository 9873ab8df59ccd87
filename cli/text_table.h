// Rows of cells as lines of aligned columns: each column as wide as its widest cell (display width, so
// a Japanese cell counts double) plus two blanks; the last column is not padded.
#pragma once

#include <QStringList>
#include <vector>

QStringList AlignedColumns(const std::vector<QStringList>& rows);
