/*
 * Builds the samples first, because two header fields depend on their size, then puts a 44-byte
 * header before them and writes both at once.
 */
#include "tests/support/TestWave.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <cmath>

bool writeTestWave(const QString& path, double seconds, double level)
{
    constexpr int Rate = 22050;
    // Part samples are cut off: 0.5 s gives 11025 samples, or 22050 bytes.
    const auto count = static_cast<quint32>(seconds * Rate);
    QByteArray data(qsizetype(count) * 2, Qt::Uninitialized);
    for (quint32 i = 0; i < count; ++i) {
        // At level 0.5 the peak is 16383; a level above 1 would leave the range of qint16.
        const auto value = static_cast<qint16>(level * 32767 * std::sin(2 * M_PI * 440 * i / Rate));
        qToLittleEndian(value, data.data() + 2 * i);
    }
    QByteArray header;
    const auto u32 = [&header](quint32 v) {
        const quint32 little = qToLittleEndian(v);
        header.append(reinterpret_cast<const char*>(&little), 4);
    };
    const auto u16 = [&header](quint16 v) {
        const quint16 little = qToLittleEndian(v);
        header.append(reinterpret_cast<const char*>(&little), 2);
    };
    header.append("RIFF");
    // Counts the bytes after this field: 36 of header plus the data, 22086 for half a second.
    u32(36 + quint32(data.size()));
    header.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(Rate);
    u32(Rate * 2);
    u16(2);
    u16(16);
    header.append("data");
    u32(quint32(data.size()));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(header + data) == header.size() + data.size();
}
