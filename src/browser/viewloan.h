#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

// A widget lent out by its owner, given back when the loan ends: by release(), or when the loan
// goes, whatever path that takes. The borrower never learns who lent it.
class ViewLoan
{
public:
    ViewLoan() = default;
    ViewLoan(QWidget *view, std::function<void()> giveBack) : m_view(view), m_giveBack(std::move(giveBack)) {}
    ViewLoan(ViewLoan &&other) noexcept
        : m_view(std::exchange(other.m_view, nullptr)), m_giveBack(std::exchange(other.m_giveBack, nullptr))
    {
    }
    ViewLoan &operator=(ViewLoan &&other) noexcept
    {
        if (this != &other) {
            release();
            m_view = std::exchange(other.m_view, nullptr);
            m_giveBack = std::exchange(other.m_giveBack, nullptr);
        }
        return *this;
    }
    ViewLoan(const ViewLoan &) = delete;
    ViewLoan &operator=(const ViewLoan &) = delete;
    ~ViewLoan() { release(); }

    // The lent widget; null when nothing is lent, or the widget is gone.
    QWidget *view() const { return m_view; }
    bool isActive() const { return bool(m_giveBack); }

    void release()
    {
        m_view = nullptr;
        if (auto giveBack = std::exchange(m_giveBack, nullptr)) {
            giveBack();
        }
    }

private:
    QPointer<QWidget> m_view;
    std::function<void()> m_giveBack;
};

// Whoever can lend the live page's view: a driver whose page draws in a widget, to the wall
// presenter, which shows it to the user while the search says the page is shown (setPageShown).
// A driver whose page shows in a window of its own lends none.
class PageViewLender
{
public:
    virtual ~PageViewLender() = default;
    // The view, ready for the user's input, until the loan ends. One loan at a time: while one
    // runs, an empty loan.
    virtual ViewLoan lendView() = 0;
};
