#pragma once

#include <QCheckBox>

namespace zel {

// The remember-password box.
class TuMemoryPwCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TuMemoryPwCheckBox(QWidget *parent = nullptr);
};

} // namespace zel
