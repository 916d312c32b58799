/*
 * Turns a help number into styled text and works out how large the popup showing it has to be. The
 * texts sit in a constant table with gaps for the display name and the plugin list's address,
 * which pieces() fills in on each call; fill() then writes the result into a document. Sizing
 * takes two steps around the layout: the document is laid out at textWidth(), and its measured
 * size goes to popupSize() for the same screen. Both work from the same limit, so the factor and
 * margins must change in both together.
 */
#include "config/EditorHelp.h"

#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QtMath>

#include <algorithm>

namespace vq::config::editorHelp {

namespace {

// A table entry before the app's values are put in. The text points at a string literal, which
// lives as long as the program, so nothing here owns or frees it; pieces() makes the QString
// copies that callers get.
struct StoredPiece
{
    HelpPiece::Style style;
    const char *text; // nullptr: the plugin list's address
};

// One-letter names for the table below. They are constants of the public style type, so a piece's
// style passes from the table to HelpPiece unchanged.
constexpr HelpPiece::Style R = HelpPiece::Style::Regular;
constexpr HelpPiece::Style B = HelpPiece::Style::Bold;
constexpr HelpPiece::Style I = HelpPiece::Style::Italic;

// By help number; "%@" stands for the app's display name.
const QList<StoredPiece> storedTexts[textCount] = {
    { // 1
        {B, "Use this section to Invite friends from the Vesk Network.  Your friends will need "
             "the %@ app to be able to join you.  You can choose as many options as you like:\n\n"},
        {B, "Host Online"},
        {R, " - players can connect to you over the internet (3G/4G/LTE/WiFi). Your server will "
             "appear on the Vesk network and players can connect using the %@ app. (You can still "
             "make your server private and invite only if you like).\n\n"},
        {B, "Private Server"},
        {R, " - This option is only available when Host Online is selected. A private server "
             "will only be visible to players you allow. Those players will also receive an "
             "invite to join your server as soon as it is started.\n\nIf you do not make your "
             "server private, everyone on the Vesk network will be able to join. (You can still "
             "select players to send invitations to)."},
    },
    { // 2
        {B, "Use this section to allow users to connect to your server directly from Minecraft "
             "PE by using your IP and Port.\n\n"},
        {B, "Host Online"},
        {R, " - players can connect to you by adding your IP and Port in Minecraft PE.  This "
             "allows users on any platform to connect to you (iOS, Android etc)\n\n"},
        {R, "You may also choose friends from your contacts to invite to your server.  Your "
             "friends will be sent an email with your IP Address and Port so they can connect "
             "directly from Minecraft PE.\n\n"},
        {B, "NOTE: When this option is enabled it is not possible to control who is able to join "
             "by IP.  Anyone who knows your IP address and Port will be able to join."},
    },
    { // 3
        {R, "The server title is used when your server is configured to use 'Host Online (using "
             "Vesk Network). The title is displayed in the Vesk server list inside the %@ app "
             "(downloadable from the App Store).\n\n"},
        {B, "NOTE: Since display space is limited you should choose s short title that best "
             "describes your server.\n\n"},
        {I, "(Advanced Users: The title is also shown in the UTC query message if you want to "
             "port forward on your home router)."},
    },
    { // 4
        {R, "The server description is used when your server is configured to use 'Host Online "
             "(using Vesk Network)'. The description is displayed in the Vesk server list inside "
             "the %@ app (downloadable from the App Store).\n\n"},
        {B, "NOTE: You should use this section to describe your server more fully including any "
             "rules or special attributes.\n\n"},
        {I, "(Advanced Users: The description is also shown in the UTC query message if you want "
             "to port forward on your home router)."},
    },
    { // 5
        {R, "The Join Message is shown to players on the join screen inside MCPE before they "
             "join your server."},
    },
    { // 6
        {R, "will:\n\n"},
        {B, "Survival"},
        {R, " - In this mode, players have to gather all their materials to build, craft and "
             "gain experience points. There is a health, hunger, and armor bar, an inventory and, "
             "when underwater, an oxygen bar.\n\n"},
        {B, "Creative"},
        {R, " - In this mode, players have access to an infinite amount of almost all blocks and "
             "items available, and can destroy them instantly. Players are invulnerable and do "
             "not have health, armor, or hunger, and can fly. The player has access to items not "
             "normally available in Survival mode, e.g. spawn eggs.\n\n"},
        {B, "Adventure"},
        {R, " - Same as Survival excpet players cannot place or break blocks, making this mode "
             "good for adventure maps.\n\n"},
        {B, "Spectator"},
        {R, " - In this mode, players can fly, clip blocks, and are invisible to everything and "
             "everyone except for other spectators. Players can't interact with blocks, entities "
             "or their inventory. This mode is good to show users a preview of your map or "
             "creations you have made without allowing them to interact with or damage it."},
    },
    { // 7
        {R, "This option sets the maximum number of players that can play on the server at the "
             "same time. Although a large number of players can be supported, if your device is "
             "slow OR alot of players join at once, there will be alot of lag until the world is "
             "sent to those players. Lowering the View Distance option can help."},
    },
    { // 8
        {R, "This option sets the level of difficulty of the game. (Survival/Adventure mode "
             "only)."},
    },
    { // 9
        {B, "PvP"},
        {R, " - Enable PvP on the server, allowing players to damage each other directly.\n\n"},
        {B, "Allow Flight"},
        {R, " - Allows users to use flight on your server while in Survival mode (if they have a "
             "mod that provides flight installed). If enabled, they will be kicked after flying "
             "for 5 seconds. Disabling this will remove the player speed limit."},
    },
    { // 10
        {R, "Enable Spawn Protection and set the radius of blocks it covers. Only OPs will be "
             "able to place/break blocks inside this region. Note: Setting this to 0 will not "
             "disable spawn protection. 0 will protect the single block at the spawn point. To "
             "disable spawn protection turn it off."},
    },
    { // 11
        {B, "Spawn Animals"},
        {R, " - Determines if animals will be able to spawn. Random spawns will be implemented "
             "in the future.\n\n"},
        {B, "Spawn Mobs"},
        {R, " - Determines if mobs will be able to spawn. Random spawns will be implemented in "
             "the future."},
    },
    { // 12
        {R, "The View Distance sets the amount of world data the server sends the client, "
             "measured in chunks in each direction of the player.\n\nSetting this to a LOW value "
             "results in LESS lag when a player joins, but MORE lag as they move around the "
             "world.\n\nSetting this to a HIGH value results in MORE lag when a player joins, but "
             "LESS lag after that.\n\nYou should find the best value for your own device - too "
             "much lag can disconnect players."},
    },
    { // 13
        {R, "The maximum memory that the server will allocate. Reduce this if Vesk Varnoquill "
             "runs out of memory often. You should only increase this value if you plan to "
             "support alot of players."},
    },
    { // 14
        {B, "You must select a world for your server to use:\n\n(Remember you can get new world "
             "types and and delete your existing worlds from the Worlds tab of the app).\n\n"},
        {B, "Create a New World"},
        {R, " - Tap New, and then choose a type of world to create. Then tap Done. Finally you "
             "must give the world a name. (If you are creating a Default World you can also "
             "select a seed value if you like).\n\n"},
        {B, "Clone an Existing World"},
        {R, " - This option lets you make a copy of an existing world, and is a good way to "
             "protect your work! Tap New, and then choose one of the 'Clone <world name>' "
             "entires. Then tap Done. Finally you must give the world a name.\n\n"},
        {B, "Select an Existing World"},
        {R, " - Tap 'Existing' and choose a world from the list. Remember any changes players "
             "make are saved directly into your world and CANNOT be undone. You should always use "
             "a clone of your world if you are worried about griefers."},
    },
    { // 15
        {R, "The default permission group is used for any players you have not set a permission "
             "group for.\n\nRemember this group is used for all new players so you should select "
             "a group with very basic permissions here, and then change their group in game using "
             "the /spg command once you know they are trustable.\n\n"},
        {B, "NOTE: You can create and edit permission groups from the permission tab on the main "
             "app screen."},
    },
    { // 16
        {R, "Plugins allow you to add extra features to Vesk Varnoquill.  For example the Sneak "
             "plugin adds the /sneak command which allows you to sneak!\n\n"},
        {R, "Plugins must be installed from inside your server using the /plugins commands.\n\n"},
        {R, "To search for a plugin type:\n\n"},
        {B, "/plugins search <keyword>\n\n"},
        {R, "To install a plugin type:\n\n"},
        {B, "/plugins install <plugin name>\n\n"},
        {R, "For example to install Sneak, type:\n\n"},
        {B, "/plugins install Sneak\n\n"},
        {R, "Remember capital letters are important so type the name exactly.You can also view a "
             "full list of available plugins here:\n\n"},
        {B, nullptr}, // the plugin list's address
    },
};

// Gives every piece the same family and size, so only weight and slant differ between styles. The
// laid-out size that popupSize() receives depends on this font, so a change here also changes
// where lines wrap and how tall the popup gets.
QTextCharFormat format(HelpPiece::Style style)
{
    QFont font(QStringLiteral("Helvetica"), 14);
    // Both flags are set from the one style value, so a piece is bold or italic but not both;
    // Regular leaves both off. A combined style would need its own enum value and a change to
    // these two comparisons.
    font.setBold(style == HelpPiece::Style::Bold);
    font.setItalic(style == HelpPiece::Style::Italic);
    // From here on the local variable hides the function of the same name, which is harmless
    // because the function does not call itself.
    QTextCharFormat format;
    format.setFont(font);
    return format;
}

} // namespace

bool hasText(int number)
{
    // This is the bounds check for the table, and it looks at the number alone. The array's length
    // is fixed at textCount, so a row too many does not compile, while a row too few would leave
    // an empty list at the end: its number would still pass here and yield no pieces.
    return number >= 1 && number <= textCount;
}

QList<HelpPiece> pieces(int number, const HelpTextValues &values)
{
    // Has to come before the table is indexed: number 0 would read index -1, and 17 would read one
    // past the end.
    if (!hasText(number))
        return {};
    QList<HelpPiece> filled;
    // Help numbers start at 1 and the array at 0, so help 16, the plugins text, is at index 15.
    // The pieces keep their table order, which is the reading order.
    for (const StoredPiece &stored : storedTexts[number - 1]) {
        // The text has to be a copy, not a reference: replace() returns a reference to the
        // temporary made by fromUtf8, which is gone after this statement. Every "%@" in the piece
        // is replaced, and an empty display name simply removes the marker. The address is taken
        // as it is, so a "%@" inside it would stay.
        const QString text = stored.text ? QString::fromUtf8(stored.text).replace(
                                               QLatin1String("%@"), values.displayName)
                                         : values.pluginIndexUrl;
        filled.append({stored.style, text});
    }
    return filled;
}

void fill(QTextDocument &document, const QList<HelpPiece> &pieces)
{
    // Clearing first makes the function repeatable on one document; without it a second help text
    // would follow the first. An empty list of pieces therefore leaves an empty document.
    document.clear();
    // The cursor starts at the beginning of the emptied document and moves behind each inserted
    // text, which puts the pieces one after the other. No separator is added between them, so
    // blank lines come only from the "\n\n" inside the texts.
    QTextCursor cursor(&document);
    for (const HelpPiece &piece : pieces)
        cursor.insertText(piece.text, format(piece.style));
}

qreal textWidth(QSize screen)
{
    // The last 20 is the same 20 that popupSize() adds to the laid-out width, so text that fills
    // this width just reaches the limit there. On a 1000 by 600 screen this is 480 - 10 - 20 =
    // 450, against a limit of 470. Using the smaller side gives the same width in portrait and
    // landscape.
    return 0.8 * std::min(screen.width(), screen.height()) - 10 - 20;
}

PopupSize popupSize(QSize screen, QSizeF laidOutText)
{
    // On a 1000 by 600 screen the limit is 470. Text measured at 450 by 200 gets a view of 470 by
    // 220 and a box of 490 by 240; text 900 high is capped at 470, so the view is then shorter
    // than its text.
    const qreal limit = 0.8 * std::min(screen.width(), screen.height()) - 10;
    // Rounded up: a view narrower than the laid-out text would wrap it once more than measured.
    const QSize text(qCeil(std::min(laidOutText.width() + 20, limit)),
                     qCeil(std::min(laidOutText.height() + 20, limit)));
    // The box is built from the rounded view size, so it is exactly 20 points larger each way even
    // when the view was capped.
    return {text + QSize(20, 20), text};
}

} // namespace vq::config::editorHelp
