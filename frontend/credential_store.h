// CredentialStore: where the remembered login password lives, one entry per
// e-mail address, never in the plain settings. Every answer comes later through
// the event loop, because a platform store may be slow or absent and start-up must
// not wait for it; an answer is dropped when its context object is gone.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class CredentialStore : public QObject {
    Q_OBJECT

public:
    using Read_done = std::function<void(const QString& password)>;
    using Write_done = std::function<void(bool stored)>;

    explicit CredentialStore(QObject* parent = nullptr) : QObject(parent) {}

    // done gets the stored password, or an empty one when there is none or the
    // store cannot be reached.
    virtual void Read_password(const QString& email, QObject* context, Read_done done) = 0;
    // done (when given) tells whether the store took the change.
    virtual void Write_password(const QString& email, const QString& password,
                                QObject* context = nullptr, Write_done done = {}) = 0;
    virtual void Remove_password(const QString& email, QObject* context = nullptr,
                                 Write_done done = {}) = 0;

    // The store the program uses: the platform's. Tests put an in-memory store in
    // its place before they build a window. The caller owns what it returns.
    static std::function<CredentialStore*()> factory;
    static CredentialStore* Create();

protected:
    // Runs answer from the event loop, unless context was given and is gone by then.
    void Answer_later(QObject* context, std::function<void()> answer);
};
