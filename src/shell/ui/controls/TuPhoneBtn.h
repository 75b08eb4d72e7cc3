#pragma once

#include <QPushButton>

namespace zel {

class SkinProperty;
enum class SkinOutcome;

// The button that asks for an SMS code.
class TuPhoneBtn : public QPushButton {
    Q_OBJECT
public:
    explicit TuPhoneBtn(QWidget *parent = nullptr);

    // Takes Caption and Color; Unknown for any other property.
    static SkinOutcome applySkinProperty(TuPhoneBtn *button, const SkinProperty &property);
};

} // namespace zel
