#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

// The seller's choice to keep the login on this computer, and why it could not be kept, if so.
// Shown where the seller logs in and on the About page; both follow the same keeper.
class RememberLoginBox final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RememberLoginBox)

public:
    explicit RememberLoginBox(QWidget *parent = nullptr);

    bool isChecked() const;
    // Shows the choice as it stands, without counting as the seller's.
    void setChecked(bool checked);
    // One line under the box; empty hides it.
    void setProblem(const QString &problem);

signals:
    void toggledByUser(bool checked);

private:
    QCheckBox *m_checkBox = nullptr;
    QLabel *m_problemLabel = nullptr;
};
