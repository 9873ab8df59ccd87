/*
 * Lays out rows in two passes: the first finds each column's widest cell, the second pads to it.
 * Rows may differ in length.
 */
#include "cli/text_table.h"

#include <algorithm>

#include "cli/progress_bar.h"

QStringList AlignedColumns(const std::vector<QStringList>& rows) {
    std::vector<int> widths;
    for (const auto& row : rows) {
        if (widths.size() < static_cast<size_t>(row.size()))
            widths.resize(static_cast<size_t>(row.size()), 0);
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[static_cast<size_t>(i)] = std::max(widths[static_cast<size_t>(i)], DisplayWidth(row[i]));
    }
    QStringList lines;
    for (const auto& row : rows) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size())
                line += QString(widths[static_cast<size_t>(i)] + 2 - DisplayWidth(row[i]), QLatin1Char(' '));
        }
        lines.append(line);
    }
    return lines;
}
