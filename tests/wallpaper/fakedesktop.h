#pragma once

// A desktop held in memory: remembers the picture it was told to show, or
// refuses every picture when `refuse` is set. Counts its calls and notes the
// thread of each. Its users call it one thread at a time (the desktop lock).

#include "platform/desktopbackground.h"

#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include <functional>

namespace zarvelo::test {

class FakeDesktop final : public platform::DesktopBackground {
public:
    struct State {
        QString shown;
        QStringList applied; // every path SetPicture was given
        bool refuse = false;
        bool fileExisted = false;    // the last applied file existed when applied
        std::function<void()> onSet; // runs inside SetPicture
        QList<QThread*> threads;     // the thread of every call
    };
    explicit FakeDesktop(State& state) : state_(state) {}

    [[nodiscard]] QString Name() const override { return QStringLiteral("fake"); }
    [[nodiscard]] bool SetPicture(const QString& path) override {
        state_.threads << QThread::currentThread();
        state_.applied << path;
        state_.fileExisted = QFileInfo::exists(path);
        if (const auto onSet = state_.onSet) { // a copy: it may reset itself
            onSet();
        }
        if (state_.refuse) {
            return false;
        }
        state_.shown = path;
        return true;
    }
    [[nodiscard]] QString CurrentPicture() override {
        state_.threads << QThread::currentThread();
        return state_.shown;
    }

private:
    State& state_;
};

} // namespace zarvelo::test
