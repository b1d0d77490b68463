#pragma once

#include "settings/RegistryValue.h"

#include <QString>
#include <QVariant>

// Access to the settings registry, one key or value per operation. The class keeps no state:
// every operation opens what it needs and closes it again. Faults inside an operation raise
// AppError with the operation's own number, source "clsRegistry" and the operation's name.
//
// HKEY_LOCAL_MACHINE is the machine-wide settings file; its Run key is the XDG autostart folder.
// Other roots and other computers cannot be opened.
class clsRegistry
{
public:
    enum Root : quint32
    {
        HKEY_CLASSES_ROOT = 0x80000000u,
        HKEY_CURRENT_USER = 0x80000001u,
        HKEY_LOCAL_MACHINE = 0x80000002u,
        HKEY_USERS = 0x80000003u,
        HKEY_CURRENT_CONFIG = 0x80000005u,
    };

    enum ErrorNumber : long
    {
        SetValueError = 11001,
        GetValueError = 11002,
        ListSubKeyError = 11003,
        DeleteValueError = 11004,
        CreateKeyError = 11005,
        DeleteKeyError = 11006,
        ListSubValueError = 11007,
        KeyExistsError = 11008,
    };

    static const QString RunKeyPath;

    // True when the key was opened and the value written. A value that exists as a 32-bit
    // number keeps its type; anything else is stored as text.
    bool SetValue(quint32 root, const QString& keyPath, const QString& valueName, const QVariant& value,
                  const QString& computerName = {}) const;
    RegistryValue GetValue(quint32 root, const QString& keyPath, const QString& valueName,
                           const QString& computerName = {}) const;
    QString ListSubKey(quint32 root, const QString& keyPath, qint32 index, const QString& computerName = {}) const;
    bool DeleteValue(quint32 root, const QString& keyPath, const QString& valueName,
                     const QString& computerName = {}) const;
    bool CreateKey(quint32 root, const QString& keyPath, const QString& computerName = {}) const;
    bool DeleteKey(quint32 root, const QString& keyPath, const QString& computerName = {}) const;
    QString ListSubValue(quint32 root, const QString& keyPath, qint32 index, const QString& computerName = {}) const;
    bool KeyExists(quint32 root, const QString& keyPath, const QString& computerName = {}) const;
};
