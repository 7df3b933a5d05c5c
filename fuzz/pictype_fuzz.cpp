// Picture type detection and conversion under outside bytes: the type is the
// one the first two bytes name, its extension and picture class agree with
// it, and a conversion either writes a whole picture of the asked type or
// writes nothing.
//
// Input: one byte of choices (the target format), then the file's bytes.

#include "fuzz/fuzzcheck.h"
#include "fuzz/fuzzinput.h"
#include "imaging/pictype.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <map>

namespace {

using namespace zarvelo;

TPicType Expected(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        return ptEmpty;
    }
    if (bytes.size() < 2) {
        return ptNone;
    }
    static const std::map<std::pair<uint8_t, uint8_t>, TPicType> kSignatures{
        {{0x42, 0x4D}, ptBMP}, {{0xFF, 0xD8}, ptJPG}, {{0x47, 0x49}, ptGIF},
        {{0x0A, 0x05}, ptPCX}, {{0x89, 0x50}, ptPNG}, {{0x38, 0x42}, ptPSD},
        {{0x59, 0xA6}, ptRAS}, {{0x01, 0xDA}, ptSGI}, {{0x49, 0x49}, ptTIFF}};
    const auto it = kSignatures.find({uint8_t(bytes[0]), uint8_t(bytes[1])});
    return it == kSignatures.end() ? ptNone : it->second;
}

QTemporaryDir& Dir() {
    static QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The image format plug-ins are found through the application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    const uint8_t choices = in.byte();
    const QByteArray bytes = in.rest();
    const QString source = Dir().filePath(QStringLiteral("source"));
    {
        QFile f(source);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(f.write(bytes) == bytes.size());
    }
    QString error;
    const TPicType type = GetPicType(source, &error);
    FUZZ_CHECK(type == Expected(bytes));
    FUZZ_CHECK(error.isEmpty() == (bytes.size() != 1));
    const QString ext = GetPicTypeExt(type);
    FUZZ_CHECK(ext.isEmpty() == (type == ptNone || type == ptEmpty));
    FUZZ_CHECK(GetPicExt(QStringLiteral("a") + ext) == ext);
    const auto picture = CreatePicOfType(type);
    if (picture) {
        FUZZ_CHECK(CreatePicOfExt(ext).has_value());
        FUZZ_CHECK(CreatePicOfExt(ext)->format == picture->format);
    }

    // Decoding the picture is the costly part; only some inputs go on.
    if ((choices & 1) == 0 || !picture) {
        return 0;
    }
    static const char* const kTargets[] = {".bmp", ".png", ".jpg", ".gif", ".ico"};
    const char* targetExt = kTargets[(choices >> 1) % 5];
    const QString target = Dir().filePath(QStringLiteral("target") + QLatin1String(targetExt));
    QFile::remove(target);
    const QString answer = ConvertPicture(source, target);
    if (answer == QLatin1String("Done")) {
        const TPicType written = GetPicType(target);
        FUZZ_CHECK(QString::fromLatin1(targetExt) == QLatin1String(".ico") ||
                   GetPicTypeExt(written) == QLatin1String(targetExt));
    } else {
        FUZZ_CHECK(!QFile::exists(target));
    }
    return 0;
}
