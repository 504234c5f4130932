#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QWidget>
#include <optional>

namespace verdanel {

// A QR code's modules, row by row, true for dark.
struct QrMatrix {
    int width = 0;
    QList<bool> dark;
    bool at(int x, int y) const { return dark.value(y * width + x); }
};

// The code of `data` as bytes: version chosen automatically, error correction L. None when the
// data is too long for any version.
std::optional<QrMatrix> qrMatrix(const QByteArray& data);

// The code as square black modules on a transparent `side` x `side` picture (logical pixels) with
// a quiet `margin` around it. Module edges fall on whole device pixels at `dpr`, so no module is
// smeared over a neighbour; the picture carries `dpr` as its device pixel ratio.
QImage renderQr(const QrMatrix& matrix, int side, int margin, qreal dpr = 1);

// The painted code: a fixed side, the modules drawn without smoothing at the screen's pixel ratio.
class QrCodeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 200;
    static constexpr int kMargin = 10;
    QrCodeView(QrMatrix matrix, QWidget* parent = nullptr);
    const QrMatrix& matrix() const { return m_matrix; }
    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QrMatrix m_matrix;
    QImage m_image;
};

}  // namespace verdanel
