#include "imaging/pictype.h"

#include "platform/savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace zarvelo {

namespace {

struct TypeRow {
    TPicType type;
    unsigned char first, second;
    const char* ext;
    const char* format; // nullptr: no picture object
};

constexpr TypeRow kTypes[] = {
    {ptBMP, 0x42, 0x4D, ".bmp", "bmp"},     {ptJPG, 0xFF, 0xD8, ".jpg", "jpg"},
    {ptGIF, 0x47, 0x49, ".gif", "gif"},     {ptPCX, 0x0A, 0x05, ".pcx", nullptr},
    {ptPNG, 0x89, 0x50, ".png", "png"},     {ptPSD, 0x38, 0x42, ".psd", nullptr},
    {ptRAS, 0x59, 0xA6, ".ras", nullptr},   {ptSGI, 0x01, 0xDA, ".sgi", nullptr},
    {ptTIFF, 0x49, 0x49, ".tiff", nullptr},
};

const TypeRow* RowOf(TPicType type) {
    for (const TypeRow& row : kTypes) {
        if (row.type == type) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

TPicType GetPicType(const QString& file, QString* error) {
    auto fail = [error](const QString& why) {
        if (error != nullptr) {
            *error = why;
        }
        return ptNone;
    };
    if (error != nullptr) {
        error->clear();
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("Cannot open file \"%1\": %2").arg(file, in.errorString()));
    }
    const QByteArray head = in.read(2);
    if (head.isEmpty() && in.error() == QFileDevice::NoError && in.atEnd()) {
        return ptEmpty;
    }
    if (head.size() < 2) {
        return fail(QStringLiteral("Read error in file \"%1\"").arg(file));
    }
    const auto first = static_cast<unsigned char>(head[0]);
    const auto second = static_cast<unsigned char>(head[1]);
    for (const TypeRow& row : kTypes) {
        if (row.first == first && row.second == second) {
            return row.type;
        }
    }
    return ptNone;
}

QString GetPicTypeExt(TPicType type) {
    if (type == ptICO) {
        return QStringLiteral(".ico");
    }
    const TypeRow* row = RowOf(type);
    return row != nullptr ? QString::fromLatin1(row->ext) : QString();
}

std::optional<TPicture> CreatePicOfType(TPicType type) {
    if (type == ptICO) {
        return TPicture{"ico", {}};
    }
    const TypeRow* row = RowOf(type);
    if (row == nullptr || row->format == nullptr) {
        return std::nullopt;
    }
    return TPicture{row->format, {}};
}

QString GetPicExt(const QString& file) {
    const QString name = QFileInfo(file).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return {};
    }
    const QString ext = name.mid(dot).toLower();
    return ext == QLatin1String(".jpeg") ? QStringLiteral(".jpg") : ext;
}

std::optional<TPicture> CreatePicOfExt(const QString& ext) {
    static const std::pair<const char*, const char*> kExts[] = {
        {".bmp", "bmp"}, {".ico", "ico"}, {".png", "png"}, {".gif", "gif"}, {".jpg", "jpg"}};
    for (const auto& [e, format] : kExts) {
        if (ext == QLatin1String(e)) {
            return TPicture{format, {}};
        }
    }
    return std::nullopt;
}

QString ConvertPicture(const QString& source, const QString& target) {
    if (!QFileInfo::exists(source)) {
        return QStringLiteral("File \"%1\" does not exist").arg(source);
    }
    QString error;
    const TPicType type = GetPicType(source, &error);
    if (!error.isEmpty()) {
        return error;
    }
    std::optional<TPicture> picture = CreatePicOfType(type);
    if (!picture) {
        return QStringLiteral("Unsupported picture type of \"%1\"").arg(source);
    }
    std::optional<TPicture> result = CreatePicOfExt(GetPicExt(target));
    if (!result) {
        return QStringLiteral("Unsupported picture extension of \"%1\"").arg(target);
    }

    QImageReader reader(source, picture->format);
    reader.setAutoTransform(false);
    if (!reader.read(&picture->image)) {
        return QStringLiteral("Cannot read picture \"%1\": %2").arg(source, reader.errorString());
    }
    result->image = picture->image;

    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        return QStringLiteral("Cannot create file \"%1\": %2").arg(target, out.errorString());
    }
    QImageWriter writer(&out, result->format);
    if (!writer.canWrite() || !writer.write(result->image)) {
        return QStringLiteral("Cannot write picture \"%1\": %2").arg(target, writer.errorString());
    }
    if (!platform::CommitSaveFile(out)) {
        return QStringLiteral("Cannot write file \"%1\": %2").arg(target, out.errorString());
    }
    return QStringLiteral("Done");
}

} // namespace zarvelo
