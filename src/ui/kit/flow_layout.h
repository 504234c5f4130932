#pragma once

#include <QLayout>
#include <QList>

namespace verdanel {

// Lays its items out in rows, wrapping to a new row when the next item does not fit; each row
// is aligned to the start, the centre or the end (Qt::AlignLeft, AlignHCenter, AlignRight).
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 4, int runSpacing = 4,
                        Qt::Alignment align = Qt::AlignLeft);
    ~FlowLayout() override;

    void setRowAlignment(Qt::Alignment align) { m_align = align; invalidate(); }
    void setRunSpacing(int spacing) { m_runSpacing = spacing; invalidate(); }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int doLayout(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_runSpacing;
    Qt::Alignment m_align;
};

}  // namespace verdanel
