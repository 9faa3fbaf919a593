// What the window tests share: a watcher that answers every message box, mouse moves over a
// widget, and the chart as DrawChart renders it.
#pragma once

#include "chart/Chart.h"
#include "chart/Raster.h"
#include "model/FrequencyModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cstddef>

namespace ratiowise::testing {

// Every message box that shows while it lives: what it said, and how it looked. It answers
// each box with OK, so a second box in one action is counted instead of blocking the test.
class BoxWatcher {
  public:
    struct Seen {
        QString text;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        qsizetype buttonCount = 0;
    };

    BoxWatcher() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    QList<Seen> seen;

  private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        seen.append({box->text(), box->windowTitle(), box->icon(), box->standardButtons(),
                     box->buttons().size()});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->reject();
        }
    }

    QTimer timer_;
};

inline void MoveMouse(QWidget* widget, int x, int y = 10) {
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), widget->mapToGlobal(QPointF(x, y)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// The chart as DrawChart renders it for the window's limits at the given size.
inline Raster ReferenceChart(const TuningLimits& limits, int width, int height) {
    Raster reference(width, height);
    DrawChart(reference, width, height, limits);
    return reference;
}

inline bool SamePixels(const Raster& a, const Raster& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Pixels(), a.Pixels() + std::size_t(a.Width()) * a.Height(), b.Pixels());
}

} // namespace ratiowise::testing
