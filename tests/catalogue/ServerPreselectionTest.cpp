/*
 * PreselectServer picks the row the server list starts on and says whether that row counts as the
 * player's own server. With the remember box, only the remembered id matters; without it, only the
 * last start's server id matters. Ids listed twice resolve to the later row. An id that is absent,
 * or an empty list, gives -1 and false. Nothing to look up gives row 0, marked as the player's
 * only when the box is off. Ids are compared as decimal numbers, so "0x65" and " 101" never match
 * 101.
 */
#include "catalogue/ServerPreselection.h"

#include <gtest/gtest.h>

using namespace zel;

// Which server the list starts on, with and without the remember box, for the ids remembered
// with the password and the server of the last start.
TEST(ServerPreselection, RememberedServerOrFirstOrNone)
{
    const QStringList list{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("201"),
                           QStringLiteral("102")};
    struct Case {
        const char *name;
        QStringList srvids;
        bool rememberBox;
        QString remembered;
        int lastServerId;
        ServerPreselection expected;
    };
    const Case cases[] = {
        {"box, nothing remembered: the first server, not the player's", list, true, {}, 0, {0, false}},
        {"box, a server remembered", list, true, QStringLiteral("201"), 0, {2, true}},
        {"box, remembered twice: the later entry", list, true, QStringLiteral("102"), 0, {3, true}},
        {"box, the remembered server is gone: none", list, true, QStringLiteral("999"), 101, {-1, false}},
        {"box: the last start's server does not count", list, true, {}, 201, {0, false}},
        {"no box, no last server: the first, as the player's",
         list,
         false,
         QStringLiteral("201"),
         0,
         {0, true}},
        {"no box, the last start's server", list, false, {}, 201, {2, true}},
        {"no box, last server listed twice", list, false, {}, 102, {3, true}},
        {"no box, the last server is gone: none", list, false, {}, 999, {-1, false}},
        {"no box, ids that are no decimal numbers never match",
         {QStringLiteral("0x65"), QStringLiteral(" 101"), QStringLiteral("101")},
         false,
         {},
         101,
         {2, true}},
        {"empty list", {}, true, {}, 0, {-1, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ServerPreselection got = PreselectServer(c.srvids, c.rememberBox, c.remembered, c.lastServerId);
        EXPECT_EQ(got.index, c.expected.index);
        EXPECT_EQ(got.players, c.expected.players);
    }
}
