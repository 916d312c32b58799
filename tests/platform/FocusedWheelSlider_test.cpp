#include "platform/FocusedWheelSlider.h"

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

using vq::platform::FocusedWheelSlider;

namespace {

// A tall form in a scroll area with one slider in it.
struct ScrolledForm
{
    ScrolledForm()
    {
        auto *form = new QWidget;
        auto *column = new QVBoxLayout(form);
        column->addSpacing(600);
        slider = new FocusedWheelSlider(Qt::Horizontal);
        slider->setRange(0, 100);
        slider->setValue(50);
        column->addWidget(slider);
        column->addSpacing(600);
        area.setWidget(form);
        area.resize(300, 400);
        area.show();
        QApplication::processEvents();
    }

    // Answers whether the slider kept the turn; one it leaves goes on to the scroll area.
    bool turnWheelOverSlider()
    {
        const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
        QWheelEvent turn(at, slider->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &turn);
        return turn.isAccepted();
    }

    QScrollArea area;
    FocusedWheelSlider *slider = nullptr;
};

} // namespace

// The window hands its first widget, the slider, the focus on its own: that is no choice.
TEST(FocusedWheelSlider, AWheelTurnOverASliderNotChosenPassesOnAndKeepsTheValue)
{
    ScrolledForm form;
    EXPECT_FALSE(form.turnWheelOverSlider());
    EXPECT_EQ(form.slider->value(), 50);
}

TEST(FocusedWheelSlider, ASliderChosenByClickOrTabTakesTheWheel)
{
    for (const Qt::FocusReason reason : {Qt::MouseFocusReason, Qt::TabFocusReason}) {
        ScrolledForm form;
        form.slider->clearFocus();
        form.slider->setFocus(reason);
        QApplication::processEvents();
        ASSERT_TRUE(form.slider->hasFocus());
        EXPECT_TRUE(form.turnWheelOverSlider());
        EXPECT_NE(form.slider->value(), 50) << reason;
    }
}
