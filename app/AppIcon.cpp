#include "app/AppIcon.h"

#include <QDir>
#include <QDirIterator>

namespace vesk {

QIcon GameIcon() {
  // The same files as the installed hicolor theme icons: <N>x<N>/apps/<id>.png,
  // kept out of the folder where Qt looks for icon themes.
  QIcon icon;
  QDirIterator sizes(QStringLiteral(":/veskgame/hicolor"), QDir::Dirs | QDir::NoDotAndDotDot);
  while (sizes.hasNext()) {
    QDirIterator files(sizes.next() + QStringLiteral("/apps"), {QStringLiteral("*.png")}, QDir::Files);
    while (files.hasNext()) icon.addFile(files.next());
  }
  return icon;
}

}  // namespace vesk
