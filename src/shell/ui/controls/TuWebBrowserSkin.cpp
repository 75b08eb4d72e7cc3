#include "shell/ui/controls/TuWebBrowser.h"

#include "shell/ui/SkinValues.h"

// The browser's skin properties, the same whichever view it has.

namespace zel {

SkinOutcome TuWebBrowser::applySkinProperty(TuWebBrowser *browser, const SkinProperty &property)
{
    if (!property.is("OpenUrl"))
        return SkinOutcome::Unknown;
    return ApplyValue(property.text(), [browser](const QString &url) { browser->setOpenUrl(url); });
}

} // namespace zel
