// The options window on its own, with no main window in the process: it is built from the
// tables, announces every change of a box once, after the box's flag is written, and gives its
// parts their accessible roles (offscreen).
#include "gui/MoreOptForm.h"
#include "model/FrequencyModel.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

using namespace ratiowise;

namespace {

// Both flag tables as they were at one moment.
struct Flags {
    std::array<unsigned char, RatioCount> ratios{};
    std::array<unsigned char, LDTMultCount> ldtMults{};

    static Flags Now() {
        Flags flags;
        std::copy_n(RatioEnabled, RatioCount, flags.ratios.begin());
        std::copy_n(LDTMultEnabled, LDTMultCount, flags.ldtMults.begin());
        return flags;
    }
    bool operator==(const Flags&) const = default;
};

} // namespace

class OptionsWindowTest : public QObject {
    Q_OBJECT

    QCheckBox* Box(TfrmMoreOptions& options, const char* column, int k) {
        return options.findChild<QCheckBox*>(QString::fromLatin1(column) + QString::number(k));
    }

  private slots:
    void init() { ResetEnabledFlags(); }
    void cleanup() { ResetEnabledFlags(); }

    // Every box, clicked twice: each change writes the box's flag and then sends the signal
    // once, so whoever redraws on it sees the new flag. Setting a box from code sends it only
    // when the state changes.
    void everyChangeIsAnnouncedOnceAfterItsFlag() {
        TfrmMoreOptions options(nullptr);
        QCOMPARE(options.findChildren<QCheckBox*>().size(), RatioCount + LDTMultCount);
        std::vector<Flags> seen; // the flags at each signal
        connect(&options, &TfrmMoreOptions::EnabledSetsChanged, this,
                [&seen] { seen.push_back(Flags::Now()); });

        struct Column {
            const char* boxName;
            int count;
            unsigned char* flags;
        };
        for (const Column& column : {Column{"RatioCheck", RatioCount, RatioEnabled},
                                     Column{"LDTMultCheck", LDTMultCount, LDTMultEnabled}}) {
            for (int k = 0; k < column.count; ++k) {
                QCheckBox* box = Box(options, column.boxName, k);
                QVERIFY(box != nullptr);
                const unsigned char start = column.flags[k];
                for (int click = 0; click < 2; ++click) {
                    seen.clear();
                    box->click();
                    QCOMPARE(seen.size(), std::size_t(1));
                    QCOMPARE(column.flags[k], box->isChecked() ? 1 : 0);
                    QVERIFY(seen.front() == Flags::Now());
                }
                QCOMPARE(column.flags[k], start);
            }
        }

        QCheckBox* box = Box(options, "LDTMultCheck", 0);
        seen.clear();
        box->setChecked(box->isChecked());
        QVERIFY(seen.empty());
        box->setChecked(!box->isChecked());
        QCOMPARE(seen.size(), std::size_t(1));
        QCOMPARE(LDTMultEnabled[0], 1);
    }

    // Without a main window the window and its divider still have their roles.
    void rolesWithoutAMainWindow() {
        TfrmMoreOptions options(nullptr);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&options);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("More options"));
        QCOMPARE(QAccessible::queryAccessibleInterface(options.Bevel1)->role(),
                 QAccessible::Separator);
        QCOMPARE(QAccessible::queryAccessibleInterface(options.lblRatios)->role(),
                 QAccessible::StaticText);
    }
};

QTEST_MAIN(OptionsWindowTest)
#include "test_options_window.moc"
