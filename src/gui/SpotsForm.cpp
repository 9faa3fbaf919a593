#include "gui/SpotsForm.h"

#include "gui/Accessibility.h"
#include "gui/Fonts.h"
#include "gui/Locale.h"

#include <QAbstractTableModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>
#include <QTreeView>

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>

using namespace ratiowise;

// The list's rows as the view asks for them: each row's texts are made when the view shows it
// (a list may hold many thousand spots), and the last row made is kept, since the view asks
// for its columns one by one.
class SpotsModel : public QAbstractTableModel {
  public:
    SpotsModel(const form::SpotList& list, const std::string& separator, QObject* parent)
        : QAbstractTableModel(parent), list_(list), separator_(separator) {}

    int rowCount(const QModelIndex& parent) const override {
        if (parent.isValid()) {
            return 0;
        }
        // A view counts its rows in an int; the spots are at most one a span, far fewer.
        return static_cast<int>(std::min<std::size_t>(list_.Spots().size(), INT_MAX));
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : form::SpotsColumnCount;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.column() < 0 ||
            index.column() >= form::SpotsColumnCount) {
            return {};
        }
        const auto row = static_cast<std::size_t>(index.row());
        if (row >= list_.Spots().size()) {
            return {};
        }
        if (cachedRow_ != row) {
            cached_ = list_.Row(row, separator_);
            cachedRow_ = row;
        }
        return QString::fromStdString(form::SpotsCell(cached_, index.column()));
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= form::SpotsColumnCount) {
            return {};
        }
        return QString::fromUtf8(form::SpotsColumns[static_cast<std::size_t>(section)].header);
    }

    // The list or the separator changed: every row is made anew.
    void Refill() {
        beginResetModel();
        cachedRow_.reset();
        endResetModel();
    }

  private:
    const form::SpotList& list_;
    const std::string& separator_;
    mutable std::optional<std::size_t> cachedRow_;
    mutable SpotRowTexts cached_;
};

TfrmSweetSpots::TfrmSweetSpots(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("frmSweetSpots"));
    SetAccessibleRole(this, QAccessible::Window);
    setWindowTitle(QString::fromUtf8(form::SpotsWindowTitle));
    setFont(WindowFont());
    separator_ = LocaleDecimalSeparator();
    BuildControls();
    resize(form::SpotsClientWidth, form::SpotsClientHeight);
    setMinimumSize(form::SpotsClientWidth, form::SpotsClientHeight);
    PlaceControls();
}

// The toolkit hides the window only once this object's parts are gone, and the focus leaving
// the step field then ends its edit: nothing may reach the list by then. The view lets go of
// the model, which reads the list.
TfrmSweetSpots::~TfrmSweetSpots() {
    editStep->disconnect(this);
    lvSpots->selectionModel()->disconnect(this);
    lvSpots->disconnect(this);
    lvSpots->setModel(nullptr);
}

// The four components of the table, in its order (the order in which assistive technology
// lists them), then the tab order: the step field, then the list.
void TfrmSweetSpots::BuildControls() {
    const auto row = [](const char* name) -> const form::SpotsComponent& {
        return form::SpotsLayout[static_cast<std::size_t>(form::SpotsIndexOf(name))];
    };
    const auto name = [](const form::SpotsComponent& c) { return QString::fromLatin1(c.name); };
    const auto text = [](const char* t) { return t != nullptr ? QString::fromUtf8(t) : QString(); };

    const form::SpotsComponent& step = row("lblStep");
    lblStep = new QLabel(text(step.text), this);
    lblStep->setObjectName(name(step));
    lblStep->setFont(ControlFont());

    const form::SpotsComponent& field = row("editStep");
    editStep = new QLineEdit(text(field.text), this);
    editStep->setObjectName(name(field));
    editStep->setFont(ControlFont());
    editStep->setAccessibleName(text(field.accessible));
    lblStep->setBuddy(editStep);
    // Enter and leaving the field both end an edit; an unchanged text reads as before.
    connect(editStep, &QLineEdit::editingFinished, this, &TfrmSweetSpots::editStepExit);

    const form::SpotsComponent& list = row("lvSpots");
    lvSpots = new QTreeView(this);
    lvSpots->setObjectName(name(list));
    lvSpots->setFont(ControlFont());
    lvSpots->setAccessibleName(text(list.accessible));
    lvSpots->setRootIsDecorated(false);
    lvSpots->setItemsExpandable(false);
    lvSpots->setUniformRowHeights(true);
    lvSpots->setAllColumnsShowFocus(true);
    lvSpots->setSelectionMode(QAbstractItemView::SingleSelection);
    lvSpots->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSpots->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSpots->setTabKeyNavigation(false);
    model_ = new SpotsModel(List, separator_, this);
    lvSpots->setModel(model_);
    lvSpots->header()->setStretchLastSection(true); // the last column fills the row
    lvSpots->header()->setSectionsMovable(false);
    for (int k = 0; k < form::SpotsColumnCount; ++k) {
        lvSpots->header()->resizeSection(k, form::SpotsColumns[static_cast<std::size_t>(k)].width);
    }
    // A row chosen by the mouse or the keys, and a click on the row chosen already (which
    // brings its cursor line back after the mouse took the readout).
    connect(lvSpots->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { RowChosen(current); });
    connect(lvSpots, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { RowChosen(index); });

    const form::SpotsComponent& status = row("lblSpotsStatus");
    lblSpotsStatus = new QLabel(this);
    lblSpotsStatus->setObjectName(name(status));
    lblSpotsStatus->setFont(ControlFont());

    setTabOrder(editStep, lvSpots);
}

// Each component at its place in the table for the window's size.
void TfrmSweetSpots::PlaceControls() {
    for (const form::SpotsComponent& c : form::SpotsLayout) {
        QWidget* widget = findChild<QWidget*>(QString::fromLatin1(c.name));
        form::Rect r = form::SpotsPlace(c, width(), height());
        // Below the table's size (a small screen only) the list and the status line give up
        // what is missing, as they take what is more.
        const int shortWidth = std::max(0, form::SpotsClientWidth - width());
        const int shortHeight = std::max(0, form::SpotsClientHeight - height());
        if (c.anchor == form::SpotsAnchor::Fill) {
            r.width = std::max(0, r.width - shortWidth);
            r.height = std::max(0, r.height - shortHeight);
        } else if (c.anchor == form::SpotsAnchor::BottomWidth) {
            r.top -= shortHeight;
            r.width = std::max(0, r.width - shortWidth);
        }
        if (c.kind == form::SpotsKind::Label) {
            widget->move(r.left, r.top);
            widget->adjustSize(); // a caption label sizes itself to its text
        } else {
            widget->setGeometry(r.left, r.top, r.width, r.height);
        }
    }
}

void TfrmSweetSpots::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceControls();
}

void TfrmSweetSpots::Follow(const TuningLimits& limits) {
    limits_ = limits;
    // An unchanged list keeps its rows, its scroll position and its selection in the view.
    if (List.Update(limits_)) {
        ShowList();
    }
    lblSpotsStatus->setText(QString::fromStdString(List.Status()));
    emit CursorChanged();
}

void TfrmSweetSpots::editStepExit() {
    // A text the step cannot be read from says so in the status line, and the list stays on
    // the last step read: no box, so leaving the field never stacks dialogs.
    List.SetStepText(editStep->text().toStdString());
    Follow(limits_);
}

// The view takes the new rows and the selection that survived the update; the status line
// says what the list cannot.
void TfrmSweetSpots::ShowList() {
    showing_ = true;
    model_->Refill();
    if (const std::optional<std::size_t> selected = List.Selected()) {
        const QModelIndex index = model_->index(static_cast<int>(*selected), 0);
        lvSpots->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
        lvSpots->scrollTo(index);
    }
    showing_ = false;
    lblSpotsStatus->setText(QString::fromStdString(List.Status()));
}

void TfrmSweetSpots::RowChosen(const QModelIndex& index) {
    if (showing_) {
        return;
    }
    List.Select(index.isValid() ? std::optional<std::size_t>(index.row()) : std::nullopt);
    emit CursorChanged();
}

void TfrmSweetSpots::HideCursor() {
    if (List.CursorHTT()) {
        List.HideCursor();
        emit CursorChanged();
    }
}

// Placed beside the main window when shown for the first time, so that the list leaves the
// chart in sight: right of it, else left of it, else below or above it, where the screen has
// the room; else inside the screen at its right. Later showings keep the place where it was
// last.
void TfrmSweetSpots::showEvent(QShowEvent* event) {
    if (!placed_ && !event->spontaneous() && parentWidget() != nullptr) {
        placed_ = true;
        const QWidget* owner = parentWidget()->window();
        const QRect frame = owner->frameGeometry();
        // On a screen smaller than the window it opens as large as the available area allows,
        // and may be made no smaller than that.
        if (const QScreen* screen = owner->screen()) {
            const QSize room =
                screen->availableGeometry().size() - (frameGeometry().size() - size());
            const QSize fitted = size().boundedTo(room).expandedTo(QSize(1, 1));
            if (fitted != size()) {
                setMinimumSize(minimumSize().boundedTo(fitted));
                resize(fitted);
            }
        }
        const QSize own = frameGeometry().size().expandedTo(size());
        const QPoint beside[] = {
            {frame.right() + 1, frame.top()},
            {frame.left() - own.width(), frame.top()},
            {frame.left(), frame.bottom() + 1},
            {frame.left(), frame.top() - own.height()},
        };
        QRect place(beside[0], own);
        if (const QScreen* screen = owner->screen()) {
            const QRect available = screen->availableGeometry();
            const QPoint* fits =
                std::find_if(std::begin(beside), std::end(beside), [&](const QPoint& corner) {
                    return available.contains(QRect(corner, own));
                });
            if (fits != std::end(beside)) {
                place.moveTopLeft(*fits);
            } else {
                place.moveRight(std::min(place.right(), available.right()));
                place.moveBottom(std::min(place.bottom(), available.bottom()));
                place.moveLeft(std::max(place.left(), available.left()));
                place.moveTop(std::max(place.top(), available.top()));
            }
        }
        move(place.topLeft());
    }
    QWidget::showEvent(event);
}

// Closed (hidden): the selection goes, and with it the cursor line over the chart.
void TfrmSweetSpots::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) {
        return; // minimised with its owner: nothing is closed
    }
    showing_ = true;
    lvSpots->selectionModel()->clear();
    showing_ = false;
    if (List.Selected()) {
        List.Select(std::nullopt);
        emit CursorChanged();
    }
}

void TfrmSweetSpots::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        separator_ = LocaleDecimalSeparator();
        ShowList();
        emit CursorChanged(); // the readout's separator
    }
    QWidget::changeEvent(event);
}

// Escape closes the window, as it closes a small window of a list on every desktop; the step
// field and the list leave Escape to it.
void TfrmSweetSpots::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
