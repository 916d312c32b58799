#include "config/PickerPanel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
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
        EXPECT_GE(label->height(), label->sizeHint().height()) << "row " << row;
        EXPECT_GE(label->width(), label->sizeHint().width()) << "row " << row;
    }
}
