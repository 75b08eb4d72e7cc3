#pragma once

#include <QCheckBox>

namespace zel {

class SkinProperty;
enum class SkinOutcome;

// The remember-password box.
class TuMemoryPwCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TuMemoryPwCheckBox(QWidget *parent = nullptr);

    // Takes Caption, Color and checked; Unknown for any other property.
    static SkinOutcome applySkinProperty(TuMemoryPwCheckBox *box, const SkinProperty &property);
};

} // namespace zel
