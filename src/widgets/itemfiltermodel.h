#pragma once

#include <QSortFilterProxyModel>

// The item table as the view shows it: sorted by the column clicked, and only the rows whose
// title, shop or region holds the text the seller filters by (letter case ignored).
class ItemFilterModel final : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemFilterModel)

public:
    explicit ItemFilterModel(QObject *parent = nullptr);

    void setText(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_text;
};
