/*
 * Walks the server ids once, applying the header's rules. An exact match overwrites any earlier
 * choice, which is how a later duplicate wins. The first-server fallback is taken only while
 * nothing is chosen yet.
 */
#include "catalogue/ServerPreselection.h"

#include "catalogue/JsonValues.h"

namespace zel {

ServerPreselection PreselectServer(const QStringList &srvids, bool rememberBox,
                                   const QString &rememberedSrvid, int lastServerId)
{
    ServerPreselection choice;
    for (qsizetype i = 0; i < srvids.size(); ++i) {
        if (rememberBox) {
            // For example, with ids ["5","7"], a remembered "7" gives {1,true}, and a remembered
            // "9" leaves {-1,false}.
            if (!rememberedSrvid.isEmpty() && rememberedSrvid == srvids[i])
                choice = {i, true};
            else if (rememberedSrvid.isEmpty() && choice.index < 0)
                choice = {i, false};
        } else {
            // An id without a decimal value never matches. A lastServerId of 0 means none was
            // recorded, so the first server is taken as the player's choice.
            if (lastServerId != 0 && DecimalInt(srvids[i]) == lastServerId)
                choice = {i, true};
            else if (lastServerId == 0 && choice.index < 0)
                choice = {i, true};
        }
    }
    return choice;
}

} // namespace zel
