/*
 * Checks the editor's help from numbered text to popup. The pieces for a number carry text and
 * style; they fill a document, whose size decides the box, and HelpPopup shows them over the
 * editor until a tap closes it. The early tests need only text and sizes, the later ones real
 * widgets, where pending events must run before layout or deletion can be checked. The closing
 * test joins the parts, from a section header's button to the popup in the editor.
 */
#include "config/EditorHelp.h"
#include "config/EditorRows.h"
#include "config/HelpPopup.h"
#include "tests/config/ScreenFixture.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTextEdit>
#include <QTextDocument>
#include <QToolButton>
#include <QtMath>

using namespace vq::config;
using vq::test::ScreenFixture;

namespace {

const HelpTextValues values{"Vesk MP", "https://plugins.example/list"};

// Joins the pieces, so that a phrase is found even where the style changes in the middle of it.
QString plainText(int number)
{
    QString text;
    for (const HelpPiece &piece : editorHelp::pieces(number, values))
        text += piece.text;
    return text;
}

// Delivers a press and a release at the centre directly to the given widget, whatever lies on top
// of it there. The release reports no buttons held, because the left one is already up.
void tap(QWidget *widget)
{
    const QPointF at(widget->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

} // namespace

TEST(EditorHelp, SixteenTextsInThreeStylesWithTheDisplayNameAndThePluginIndex)
{
    for (int number = 1; number <= 16; ++number)
        EXPECT_FALSE(editorHelp::pieces(number, values).isEmpty()) << number;
    // Numbers just outside 1 to 16 give an empty list, which callers can test for.
    EXPECT_TRUE(editorHelp::pieces(0, values).isEmpty());
    EXPECT_TRUE(editorHelp::pieces(17, values).isEmpty());

    for (int number : {1, 3, 4}) {
        EXPECT_TRUE(plainText(number).contains("the Vesk MP app")) << number;
        // The placeholder must not survive in a text that names the app.
        EXPECT_FALSE(plainText(number).contains("%@")) << number;
    }
    EXPECT_EQ(plainText(1).count("Vesk MP app"), 2);
    EXPECT_EQ(editorHelp::pieces(16, values).last(),
              (HelpPiece{HelpPiece::Style::Bold, "https://plugins.example/list"}));
    EXPECT_EQ(editorHelp::pieces(3, values).last().style, HelpPiece::Style::Italic);
    const QList<HelpPiece> joinMessage = {{HelpPiece::Style::Regular,
                                           "The Join Message is shown to players on the join screen "
                                           "inside MCPE before they join your server."}};
    EXPECT_EQ(editorHelp::pieces(5, values), joinMessage);
    EXPECT_TRUE(plainText(14).contains("to create. Then tap Done."));

    QTextDocument document;
    editorHelp::fill(document, editorHelp::pieces(9, values));
    EXPECT_TRUE(document.toPlainText().startsWith("PvP - Enable PvP"));
    QTextCursor atBold(&document);
    // A cursor reports the format of the character before it, so position 1 reads the first "P".
    atBold.setPosition(1);
    EXPECT_TRUE(atBold.charFormat().font().bold());
    EXPECT_EQ(atBold.charFormat().font().pointSize(), 14);
}

TEST(EditorHelp, PopupSizesFollowTheScreensSmallerSide)
{
    const QSize phone(320, 568);
    // The smaller side, 320, leads to l = 246, and the text is 20 narrower. The largest box is 20
    // wider than l, hence 266.
    EXPECT_DOUBLE_EQ(editorHelp::textWidth(phone), 226); // l = 246
    // A height of 900 is cut to the square limit of 246, and the rest has to be reached by
    // scrolling.
    const editorHelp::PopupSize tall = editorHelp::popupSize(phone, {226, 900});
    EXPECT_EQ(tall.box, QSize(266, 266));
    EXPECT_EQ(tall.text, QSize(246, 246));
    const editorHelp::PopupSize shortText = editorHelp::popupSize(phone, {180, 60});
    EXPECT_EQ(shortText.box, QSize(220, 100)) << "40 points larger than the laid-out text";
    EXPECT_EQ(editorHelp::popupSize(QSize(568, 320), {180, 60}).box, shortText.box) << "landscape alike";
}

TEST(HelpPopup, ShowsTheBoxAtTheCentreAndAnyTapClosesIt)
{
    QWidget editor;
    editor.resize(320, 568);
    const QList<HelpPiece> longText = editorHelp::pieces(14, values);
    // The editor is the parent and would delete the popup with itself, but a tap is expected to
    // delete it earlier.
    auto *popup = new HelpPopup(longText, editor.size(), &editor);
    EXPECT_EQ(popup->geometry(), editor.rect());
    EXPECT_EQ(popup->box()->size(), QSize(266, 266));
    EXPECT_EQ(popup->box()->geometry().center(), editor.rect().center());
    // The range of the scroll bar is known only after the widgets are shown and laid out.
    editor.show();
    QCoreApplication::processEvents();
    EXPECT_GT(popup->textView()->verticalScrollBar()->maximum(), 0) << "the long text scrolls";
    EXPECT_FALSE(popup->textView()->textInteractionFlags() & Qt::TextSelectableByMouse);

    // QPointer turns null when the popup is deleted, so it can be tested afterwards without
    // touching a dangling pointer.
    const QPointer<HelpPopup> shown(popup);
    bool closed = false;
    QObject::connect(popup, &HelpPopup::closed, [&closed] { closed = true; });
    // A text view receives its mouse events on the viewport, so the tap is sent there.
    tap(popup->textView()->viewport());
    EXPECT_TRUE(closed) << "a tap on the text closes the popup too";
    // Deletion through deleteLater waits for an event, and no event loop is running here, so it is
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown);

    auto *again = new HelpPopup(editorHelp::pieces(5, values), editor.size(), &editor);
    const QPointer<HelpPopup> second(again);
    // The event goes to the popup itself and not to the box, so it counts as a tap outside even
    // though the point is the centre.
    tap(again);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second) << "a tap on the dimmed editor closes it";
}

TEST(HelpPopup, EveryTextOpensAtItsStartAndScrollsOnlyWhenLongerThanTheBox)
{
    const QSize windows[] = {{390, 844}, {320, 568}, {768, 1024}, {844, 390}};
    for (const QSize window : windows) {
        QWidget editor;
        editor.resize(window);
        editor.show();
        // Repeats the limit for the box: at 320x568 this is 226 + 20 + 20 = 266.
        const int tallestBox = qCeil(editorHelp::textWidth(window) + 20) + 20;
        for (int number = 1; number <= editorHelp::textCount; ++number) {
            SCOPED_TRACE(testing::Message() << "text " << number << " at " << window.width() << "x"
                                            << window.height());
            auto *popup = new HelpPopup(editorHelp::pieces(number, values), window, &editor);
            QCoreApplication::processEvents();
            const QTextEdit *text = popup->textView();
            EXPECT_EQ(text->verticalScrollBar()->value(), 0);
            // Lines must wrap within the box, leaving nothing to scroll sideways.
            EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0);
            // A box below the limit has taken the height of its text and must not scroll. A box at
            // the limit means the text was cut and must scroll.
            const bool fits = popup->box()->height() < tallestBox;
            EXPECT_EQ(text->verticalScrollBar()->maximum() == 0, fits);
            // Removed at once, so that popups do not pile up on the shared editor.
            delete popup;
        }
    }
}

namespace {

// A suite of its own, because googletest does not allow TEST and TEST_F under one suite name.
class EditorHelpScreenTest : public ScreenFixture
{
};

} // namespace

TEST_F(EditorHelpScreenTest, EveryKnownSectionHeaderOpensItsTextOverTheEditor)
{
    EditorRows rows(std::make_shared<vq::store::ServerConfiguration>(), QSettings(), 512, {});
    // The header view is handed over without a parent, so the test owns it and has to free it.
    std::unique_ptr<QWidget> unknown(rows.viewForSectionHeader("g_unknown", "Other"));
    EXPECT_FALSE(unknown->findChild<QToolButton *>("help")) << "no text, no help button";
    std::unique_ptr<QWidget> motd(rows.viewForSectionHeader("g_motd", "Join Message"));
    QToolButton *help = motd->findChild<QToolButton *>("help");
    ASSERT_TRUE(help);
    int tapped = 0;
    QObject::connect(&rows, &EditorRows::helpTapped, [&tapped](int number) { tapped = number; });
    help->click();
    // The g_motd section leads to text 5, the join message.
    EXPECT_EQ(tapped, 5);

    list.editConfig("Help");
    settle();
    ASSERT_TRUE(list.editor());
    list.editor()->helpClick(16);
    HelpPopup *popup = list.editor()->helpPopup();
    ASSERT_TRUE(popup);
    // A child is not visible while its window is hidden, so a hidden window is accepted here.
    EXPECT_TRUE(popup->isVisible() || !popup->window()->isVisible());
    // In this test the address comes from the host and not from the fixed values above.
    EXPECT_TRUE(popup->textView()->toPlainText().endsWith(host.pluginIndexUrl()));
    list.editor()->helpClick(3);
    EXPECT_EQ(list.editor()->helpPopup(), popup) << "one popup at a time";
    popup->close();
    // Closing finishes only after pending events have run; then the editor no longer reports a
    // popup.
    settle();
    EXPECT_FALSE(list.editor()->helpPopup());
}
