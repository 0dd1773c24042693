/*
 * Builds a framed strip with a wrapping, translatable message and the login choice beside it; both
 * are made once in the constructor and, as children of the frame, go with it.
 */
#include "wallnotice.h"

#include "rememberloginbox.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

WallNotice::WallNotice(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("wallNotice"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // Background here and text colour below are the palette's tooltip pair; changing one alone
    // could leave the message hard to read.
    setBackgroundRole(QPalette::ToolTipBase);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    m_text = new QLabel(QCoreApplication::translate("WallNotice", "已在浏览器窗口中打开网页：请在那里完成登录或验证，"
                                                                  "完成后该窗口自动关闭"),
                        this);
    m_text->setObjectName(QStringLiteral("wallNoticeText"));
    m_text->setWordWrap(true);
    m_text->setForegroundRole(QPalette::ToolTipText);
    m_text->setAccessibleName(m_text->text());
    layout->addWidget(m_text, 1);
    m_rememberLogin = new RememberLoginBox(this);
    m_rememberLogin->setObjectName(QStringLiteral("wallRememberLoginBox"));
    layout->addWidget(m_rememberLogin);
    setAccessibleName(m_text->text());
}
