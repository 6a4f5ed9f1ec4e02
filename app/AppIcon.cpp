#include "app/AppIcon.h"

#include <QString>
#include <QWidget>
#include <QWindow>

namespace vesk {

QIcon GameIcon() {
  // The same files as the installed hicolor theme's icons of those sizes,
  // kept out of the folder where Qt looks for icon themes.
  QIcon icon;
  for (const int size : {32, 64})
    icon.addFile(QStringLiteral(":/veskgame/hicolor/%1x%1/apps/io.github.veskgame.veskgame.png").arg(size),
                 QSize(size, size));
  return icon;
}

void GiveGameIcon(QWidget& window) {
  window.winId();
  if (QWindow* handle = window.windowHandle()) handle->setIcon(GameIcon());
}

}  // namespace vesk
