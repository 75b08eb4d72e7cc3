#pragma once

#include <QDir>
#include <QString>

namespace artgen {

// Draws the skin as a player would roughly see it: its pictures from artDir (the "@2x" files
// at scale 2) at their places, and simple stand-ins for the other controls.
bool WritePreview(const QString &skinPath, const QDir &artDir, const QString &outPath, int scale,
                  QString *error);

} // namespace artgen
