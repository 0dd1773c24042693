#include "tablewindows.h"

#include "pagedetacher.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>

TableWindows::TableWindows(QTabWidget *pages, QWidget *window) : QObject(window), m_pages(pages)
{
    const QKeySequence keys(Qt::CTRL | Qt::Key_N);
    m_button = new QPushButton(tr("在新窗口中查看"), pages);
    m_button->setObjectName(QStringLiteral("newWindowPushButton"));
    m_button->setAccessibleName(m_button->text());
    m_button->setToolTip(
        tr("在可调整大小的窗口中查看此页的表格（%1，或双击页签）").arg(keys.toString(QKeySequence::NativeText)));
    m_button->setFont(pages->font());
    pages->setCornerWidget(m_button, Qt::TopRightCorner);
    connect(m_button, &QPushButton::clicked, this, [this] { showInWindow(m_pages->currentIndex()); });
    connect(pages, &QTabWidget::tabBarDoubleClicked, this, &TableWindows::showInWindow);
    auto *shortcut = new QShortcut(keys, window);
    connect(shortcut, &QShortcut::activated, this, [this] { showInWindow(m_pages->currentIndex()); });
    connect(pages, &QTabWidget::currentChanged, this, &TableWindows::updateButton);
    updateButton();
}

void TableWindows::addPage(QWidget *page)
{
    auto *detacher = new PageDetacher(m_pages, page);
    m_detachers.append(detacher);
    connect(detacher, &PageDetacher::placeChanged, this, [this] {
        updateButton();
        emit placeChanged();
    });
    updateButton();
}

PageDetacher *TableWindows::detacherAt(int index) const
{
    QWidget *widget = m_pages->widget(index);
    for (PageDetacher *detacher : m_detachers) {
        if (widget && detacher->tabWidget() == widget) {
            return detacher;
        }
    }
    return nullptr;
}

void TableWindows::showInWindow(int index)
{
    if (PageDetacher *detacher = detacherAt(index)) {
        detacher->showInWindow();
    }
}

void TableWindows::updateButton()
{
    const PageDetacher *detacher = detacherAt(m_pages->currentIndex());
    m_button->setVisible(detacher && !detacher->isInWindow());
}
