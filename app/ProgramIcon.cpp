#include "app/ProgramIcon.h"

#include "sending/BuildSettings.h"

#include <QDir>
#include <QIconEngine>
#include <QPainter>
#include <QSize>
#include <QString>

namespace httpsms {
namespace {

// The build puts each size in a folder named after it, "32x32".
QIcon LoadEverySize() {
    QIcon icon;
    const QDir folder(QStringLiteral(":/httpsms/icons"));
    for (const QString& size : folder.entryList(QDir::Dirs)) {
        const int side = size.section(QLatin1Char('x'), 0, 0).toInt();
        icon.addFile(folder.filePath(size + QStringLiteral("/" HTTPSMS_APP_ID ".png")),
                     QSize(side, side));
    }
    return icon;
}

// Qt decodes an icon's files as they are added: all eight sizes took about
// 3 ms of a 40 ms start-up, before the first paint, for an icon the
// offscreen platform never draws and a window system asks for only once the
// window exists. So the files are decoded when the icon is first asked for
// anything.
class DeferredIconEngine : public QIconEngine {
  public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

  private:
    const QIcon& Icon() {
        if (m_icon.isNull()) {
            m_icon = LoadEverySize();
        }
        return m_icon;
    }

    QIcon m_icon;
};

} // namespace

QIcon ProgramIcon() {
    return QIcon(new DeferredIconEngine);
}

} // namespace httpsms
