// Helpers of the stored-data tests: real files in a temporary folder, pop-ups
// answered and recorded by the responder, little-endian fields written by hand
// at the offsets the files define.
#pragma once

#include "platform/popup_responder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace storage_test {

inline void putI32(QByteArray &b, qsizetype at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((u >> (8 * i)) & 0xFFu);
}

inline void putF64(QByteArray &b, qsizetype at, double v) {
    std::uint64_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i)
        b[at + i] = static_cast<char>((u >> (8 * i)) & 0xFFu);
}

inline void putText(QByteArray &b, qsizetype at, const std::string &text) {
    std::memcpy(b.data() + at, text.data(), text.size());
}

inline void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray readBytes(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(1 << 20);
}

// Installs a responder for the lifetime of the object: it records every
// pop-up and answers the file dialog with `chosenPath` (empty: cancelled).
class PopupLog {
  public:
    PopupLog() {
        setPopupResponder([this](const PopupEvent &e) {
            events.push_back(e);
            PopupAnswer a;
            if (e.kind == PopupEvent::Kind::FileSelect && !chosenPath.empty()) {
                a.result = 1;
                a.path = chosenPath;
            }
            return a;
        });
    }
    ~PopupLog() { clearPopupResponder(); }
    PopupLog(const PopupLog &) = delete;
    PopupLog &operator=(const PopupLog &) = delete;

    std::vector<PopupEvent> messages() const {
        std::vector<PopupEvent> out;
        for (const PopupEvent &e : events)
            if (e.kind == PopupEvent::Kind::Message)
                out.push_back(e);
        return out;
    }

    std::vector<PopupEvent> events;
    std::string chosenPath;
};

// True when permission bits stop this process from writing into a folder
// (they don't stop root): tried on a real read-only folder.
inline bool permissionsBind(const QString &folder) {
    const QString probe = folder + QStringLiteral("/permission-probe");
    if (!QDir().mkpath(probe))
        return false;
    QFile::setPermissions(probe, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile file(probe + QStringLiteral("/written"));
    const bool wrote = file.open(QIODevice::WriteOnly);
    file.close();
    QFile::setPermissions(probe,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir(probe).removeRecursively();
    return !wrote;
}

// While it lives, permission bits bind this thread even when it runs as
// root: the capabilities that override them leave its effective set, and come
// back when it ends. Tests check with permissionsBind() whether that worked.
class PermissionBitsBind {
  public:
    PermissionBitsBind() {
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, saved_, sizeof reduced);
        for (unsigned cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        changed_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~PermissionBitsBind() {
        if (changed_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    PermissionBitsBind(const PermissionBitsBind &) = delete;
    PermissionBitsBind &operator=(const PermissionBitsBind &) = delete;

  private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool changed_ = false;
};

} // namespace storage_test
