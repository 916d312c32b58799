/*
 * Checks the picker panel's layout by measuring real widgets: rows must be large enough for their
 * rich text, and the panel must cover its editor, scroll bar included. Events are processed first,
 * as sizes and stacking settle there.
 */
#include "config/PickerPanel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <gtest/gtest.h>

using vq::config::PickerPanel;

TEST(PickerPanel, RowsShowTheirWholeText)
{
    QWidget editor;
    editor.resize(390, 844);
    editor.show();
    auto *picker = new PickerPanel(&editor, PickerPanel::Segments::NewOrExisting, 0);
    picker->setRows({QStringLiteral("<span style=\"color: red;\">New </span>Default"),
                     QStringLiteral("<span style=\"color: green;\">Clone </span>MyWorld1 (Flat)"),
                     QStringLiteral("Base (Default)")},
                    1);
    QCoreApplication::processEvents();

    const auto *list = picker->findChild<QListWidget *>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 3);
    for (int row = 0; row < list->count(); ++row) {
        const auto *label = qobject_cast<QLabel *>(list->itemWidget(list->item(row)));
        ASSERT_TRUE(label);
        // The size hint is the room the label needs for its text, so a smaller label would cut the
        // text off.
        EXPECT_GE(label->height(), label->sizeHint().height()) << "row " << row;
        EXPECT_GE(label->width(), label->sizeHint().width()) << "row " << row;
    }
}

TEST(PickerPanel, LiesOverTheWholeEditorItsScrollBarIncluded)
{
    QScrollArea editor;
    auto *form = new QWidget;
    form->setMinimumHeight(3000);
    editor.setWidget(form);
    editor.resize(390, 844);
    editor.show();
    auto *picker = new PickerPanel(&editor, PickerPanel::Segments::None, 0);
    // One turn lays the area out and raises its scroll bar; the next puts the panel back on top.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    // The point is (387, 814) in the 390 by 844 editor, over the scroll bar that the 3000 pixel
    // high form calls up. childAt() gives the topmost child there, so a bar above the panel would
    // be hit instead.
    const QPoint overTheScrollBar(editor.width() - 3, editor.height() - 30);
    const QWidget *hit = editor.childAt(overTheScrollBar);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit == picker || picker->isAncestorOf(hit)) << hit->metaObject()->className();
}
