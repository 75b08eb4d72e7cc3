#pragma once

#include <QStringList>

namespace zel {

// The server the list starts on, by its index in the server list (-1: none), and whether it is
// the player's own choice from an earlier start rather than the first server of the list.
struct ServerPreselection {
    qsizetype index = -1;
    bool players = false;

    bool operator==(const ServerPreselection &) const = default;
};

// srvids: the servers' ids in list order. With a remember box the id remembered with the
// password decides (the first server when none is remembered; none when the remembered one is
// gone, so the player chooses again); without one the server id of the last start does, the
// first server standing for the player's when there is none. Where an id is listed twice the
// later entry wins.
ServerPreselection PreselectServer(const QStringList &srvids, bool rememberBox,
                                   const QString &rememberedSrvid, int lastServerId);

} // namespace zel
