// Runs one text file read or write for a shell test that must run it as another user:
//   textfile_probe write PATH BYTES   prints "written", or "failed REASON ERRNO"
//   textfile_probe read PATH          prints the read status, then the bytes read
#include "io/textfile.h"

#include <cstdio>
#include <cstring>

namespace {

const char *failureName(TextFile::WriteFailure failure)
{
    switch (failure) {
    case TextFile::WriteFailure::None: return "None";
    case TextFile::WriteFailure::ReadOnly: return "ReadOnly";
    case TextFile::WriteFailure::NotRegularFile: return "NotRegularFile";
    case TextFile::WriteFailure::Unreadable: return "Unreadable";
    case TextFile::WriteFailure::TooLarge: return "TooLarge";
    case TextFile::WriteFailure::System: return "System";
    case TextFile::WriteFailure::ChangedElsewhere: return "ChangedElsewhere";
    case TextFile::WriteFailure::ChangedWhileSaving: return "ChangedWhileSaving";
    }
    return "?";
}

const char *statusName(TextFile::ReadStatus status)
{
    switch (status) {
    case TextFile::ReadStatus::Read: return "Read";
    case TextFile::ReadStatus::Missing: return "Missing";
    case TextFile::ReadStatus::NotRegularFile: return "NotRegularFile";
    case TextFile::ReadStatus::Unreadable: return "Unreadable";
    case TextFile::ReadStatus::TooLarge: return "TooLarge";
    }
    return "?";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "write") == 0) {
        const TextFile::WriteResult outcome = TextFile::writeAtomically(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]));
        if (outcome) {
            std::printf("written\n");
            return 0;
        }
        std::printf("failed %s %d\n", failureName(outcome.failure), outcome.error);
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "read") == 0) {
        const TextFile::ReadResult read = TextFile::readFile(QString::fromLocal8Bit(argv[2]));
        std::printf("%s %s\n", statusName(read.status), read.bytes.constData());
        return read.status == TextFile::ReadStatus::Read ? 0 : 1;
    }
    std::fprintf(stderr, "usage: %s write PATH BYTES | read PATH\n", argv[0]);
    return 2;
}
