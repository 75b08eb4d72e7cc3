#pragma once

#include <QPushButton>

namespace zel {

// The button that asks for an SMS code.
class TuPhoneBtn : public QPushButton {
    Q_OBJECT
public:
    explicit TuPhoneBtn(QWidget *parent = nullptr);
};

} // namespace zel
