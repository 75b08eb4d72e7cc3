#include "shell/app/SkinControls.h"
#include "shell/ui/controls/TuCombobox.h"
#include "shell/ui/controls/TuEdit.h"
#include "shell/ui/controls/TuImageButton.h"

#include <gtest/gtest.h>

using namespace zel;

namespace {

// Controls are taken by their exact class in component order: a derived class is a kind of its
// own, and where an area keeps one control of a kind the skin's last one counts.
TEST(SkinControls, OneRuleForEveryArea)
{
    QWidget form;
    auto *plainEdit = new TuEdit(&form);
    auto *account = new TuIDEdit(&form);
    auto *password = new TuPWEdit(&form);
    auto *secondAccount = new TuIDEdit(&form);
    auto *start = new TuStartBtton(&form);
    auto *page = new TuURLButton(&form);
    auto *box = new TuCombobox(&form);
    auto *resolution = new TuResolutionCombobox(&form);
    const SkinControls controls({plainEdit, account, box, password, start, secondAccount, resolution, page});

    EXPECT_EQ(controls.size(), 8);
    EXPECT_EQ(controls.all<TuEdit>(), QList<TuEdit *>{plainEdit});
    EXPECT_EQ(controls.all<TuIDEdit>(), (QList<TuIDEdit *>{account, secondAccount}));
    EXPECT_EQ(controls.last<TuIDEdit>(), secondAccount);
    EXPECT_EQ(controls.last<TuPWEdit>(), password);
    EXPECT_EQ(controls.all<TuImageButton>(), QList<TuImageButton *>{});
    EXPECT_EQ(controls.all<TuCombobox>(), QList<TuCombobox *>{box});
    EXPECT_EQ(controls.last<TuChangePassButton>(), nullptr);
    // Several kinds at once keep the component order.
    EXPECT_EQ((controls.anyOf<TuURLButton, TuStartBtton, TuResolutionCombobox>()),
              (QList<QWidget *>{start, resolution, page}));
}

} // namespace
