/*
 * Hosts a borrowed page view under a strip that names the page's host and says whether its
 * connection is encrypted. showWall() takes the loan and puts the view in the layout; giveBack()
 * ends the loan and hides the window. closeEvent() goes through giveBack() as well and then
 * reports the user's close. The strip is built once in the constructor, before setPageAddress()
 * can fill its labels.
 */
#include "wallwindow.h"

#include "rememberloginbox.h"
#include "wallrules.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {
// A lock drawn from the program's own SVG: the style has no lock among its icons.
QPixmap lockPixmap(bool closed, qreal devicePixelRatio)
{
    QSvgRenderer renderer(closed ? QStringLiteral(":/widgets/lock.svg") : QStringLiteral(":/widgets/lock-open.svg"));
    // At a ratio of 2 this makes 32 x 32 real pixels for a 16 x 16 icon. The ratio is set after
    // the painting, so the drawing fills the real pixels.
    QPixmap pixmap(QSize(16, 16) * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}
} // namespace

// Qt::Window makes this a window of its own although it has a parent, which still deletes it and
// serves as the place to centre on.
WallWindow::WallWindow(const QString &title, QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("WallWindow"));
    setWindowTitle(title);
    setAccessibleName(title);
    resize(1000, 720);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createStrip());
}

// The loan, a member, gives the view back before the window's children go.
WallWindow::~WallWindow() = default;

QWidget *WallWindow::createStrip()
{
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("addressStripWidget"));
    strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    strip->setAccessibleName(QCoreApplication::translate("WallWindow", "网页地址"));
    auto *rows = new QVBoxLayout(strip);
    rows->setContentsMargins(8, 6, 8, 6);
    rows->setSpacing(4);

    auto *addressRow = new QHBoxLayout;
    m_lockLabel = new QLabel(strip);
    m_lockLabel->setObjectName(QStringLiteral("lockLabel"));
    m_hostLabel = new QLabel(strip);
    m_hostLabel->setObjectName(QStringLiteral("hostLabel"));
    m_hostLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont hostFont = m_hostLabel->font();
    hostFont.setBold(true);
    m_hostLabel->setFont(hostFont);
    m_securityLabel = new QLabel(strip);
    m_securityLabel->setObjectName(QStringLiteral("securityLabel"));
    addressRow->addWidget(m_lockLabel);
    addressRow->addWidget(m_securityLabel);
    addressRow->addSpacing(8);
    // The stretch gives the host all the spare width, so the lock and the security text stay
    // together at the left.
    addressRow->addWidget(m_hostLabel, 1);
    rows->addLayout(addressRow);

    auto *hint =
        new QLabel(QCoreApplication::translate("WallWindow", "在此完成登录或验证，完成后本窗口自动关闭"), strip);
    hint->setObjectName(QStringLiteral("hintLabel"));
    hint->setAccessibleName(hint->text());
    rows->addWidget(hint);
    m_rememberLogin = new RememberLoginBox(strip);
    rows->addWidget(m_rememberLogin);
    return strip;
}

void WallWindow::setPageAddress(const QUrl &address)
{
    const PageOrigin origin = pageOriginOf(address);
    m_hostLabel->setText(origin.host);
    m_hostLabel->setAccessibleName(QCoreApplication::translate("WallWindow", "网站：%1").arg(origin.host));
    const QString security = origin.encrypted ? QCoreApplication::translate("WallWindow", "安全连接")
                                              : QCoreApplication::translate("WallWindow", "未加密");
    m_securityLabel->setText(security);
    m_securityLabel->setAccessibleName(security);
    // A closed lock for an encrypted page, an open one otherwise.
    m_lockLabel->setPixmap(lockPixmap(origin.encrypted, devicePixelRatioF()));
    m_securityLabel->setStyleSheet(origin.encrypted ? QStringLiteral("color: #1a7f37;")
                                                    : QStringLiteral("color: #b35900;"));
}

void WallWindow::showWall(ViewLoan loan)
{
    // A loan that is not taken here ends with the parameter, which gives its view back. When the
    // view of the current loan was deleted, isShowingPage() is false and a new loan may replace
    // it.
    if (!isShowingPage() && loan.view()) {
        m_loan = std::move(loan);
        // The page takes all the height the strip leaves.
        static_cast<QVBoxLayout *>(layout())->addWidget(m_loan.view(), 1);
        m_loan.view()->show();
    }
    // A window already open is neither moved nor activated again, so a repeated call leaves the
    // user's place and focus alone.
    if (!isVisible()) {
        if (QWidget *owner = parentWidget()) {
            QRect frame = frameGeometry();
            frame.moveCenter(owner->frameGeometry().center());
            move(frame.topLeft());
        }
        show();
        raise();
        activateWindow();
        if (QWidget *view = m_loan.view()) {
            // The focus goes to the page last, once the window is shown and active, so the user
            // can type at once.
            view->setFocus();
        }
    }
}

void WallWindow::giveBack()
{
    // Releasing an empty loan does nothing, so a second call is harmless.
    m_loan.release();
    hide();
}

void WallWindow::closeEvent(QCloseEvent *event)
{
    // Read before giveBack(), which empties the loan. The signal goes out last, when the page is
    // already back, and closing a window without a page sends none.
    const bool wasShowing = isShowingPage();
    giveBack();
    QWidget::closeEvent(event);
    if (wasShowing) {
        emit closedByUser();
    }
}
