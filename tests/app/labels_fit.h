// Whether a window shows its texts whole: every visible label's text inside the label, every button's
// caption inside the button, and each inside the window.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

inline bool InWindow(const QWidget& window, const QWidget& child) {
    return window.rect().contains(QRect(child.mapTo(&window, QPoint(0, 0)), child.size()));
}

// Labels: the text's width by its advance, its height by its ink (a 72 pt "OK" has a line taller than its
// box but no glyph outside it). Buttons: the caption's width inside the button. Both inside the window.
inline void ExpectLabelsFit(QWidget& window, const QString& state) {
    SCOPED_TRACE((window.objectName() + QStringLiteral(": ") + state).toStdString());
    // Layouts settle on posted events.
    QApplication::processEvents();
    int checked = 0;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&window) || label->text().isEmpty()) continue;
        SCOPED_TRACE(
            (label->objectName() + QStringLiteral(" \"") + label->text() + QLatin1Char('"')).toStdString());
        const QFontMetrics metrics(label->font());
        const QRect room = label->contentsRect();
        EXPECT_LE(metrics.boundingRect(QRect(), Qt::TextExpandTabs, label->text()).width(), room.width());
        EXPECT_LE(metrics.tightBoundingRect(label->text()).height(), room.height());
        EXPECT_TRUE(InWindow(window, *label))
            << "label at " << label->mapTo(&window, QPoint(0, 0)).x() << " wide " << label->width()
            << " in a window " << window.width() << " wide";
        ++checked;
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || button->text().isEmpty()) continue;
        SCOPED_TRACE(
            (button->objectName() + QStringLiteral(" \"") + button->text() + QLatin1Char('"')).toStdString());
        QString caption = button->text();
        caption.remove(QLatin1Char('&'));
        EXPECT_LT(QFontMetrics(button->font()).horizontalAdvance(caption), button->width());
        EXPECT_TRUE(InWindow(window, *button));
        ++checked;
    }
    EXPECT_GT(checked, 0) << "nothing was measured";
}
