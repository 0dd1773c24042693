/*
 * A check box with a hidden line of red text beneath it for a problem. The box keeps no state of
 * its own: the check mark holds the choice, and the owner sets both it and the problem from
 * outside.
 */
#include "rememberloginbox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

RememberLoginBox::RememberLoginBox(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_checkBox = new QCheckBox(QCoreApplication::translate("RememberLoginBox", "在本机记住登录"), this);
    m_checkBox->setObjectName(QStringLiteral("rememberLoginCheckBox"));
    m_checkBox->setAccessibleName(m_checkBox->text());
    m_checkBox->setToolTip(QCoreApplication::translate(
        "RememberLoginBox", "下次启动时无需再次登录。在公用电脑上，保存的登录与密码同样重要。"));
    m_problemLabel = new QLabel(this);
    m_problemLabel->setObjectName(QStringLiteral("loginProblemLabel"));
    m_problemLabel->setWordWrap(true);
    m_problemLabel->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_problemLabel->hide();
    layout->addWidget(m_checkBox);
    layout->addWidget(m_problemLabel);
    // clicked comes from the user's action and not from setChecked, so the owner can show a stored
    // choice without getting it back as a new one.
    connect(m_checkBox, &QCheckBox::clicked, this, &RememberLoginBox::toggledByUser);
}

bool RememberLoginBox::isChecked() const
{
    return m_checkBox->isChecked();
}

void RememberLoginBox::setChecked(bool checked)
{
    m_checkBox->setChecked(checked);
}

void RememberLoginBox::setProblem(const QString &problem)
{
    m_problemLabel->setText(problem);
    // The colour says nothing to a screen reader, so the text is also the name.
    m_problemLabel->setAccessibleName(problem);
    m_problemLabel->setVisible(!problem.isEmpty());
}
