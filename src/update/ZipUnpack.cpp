/*
 * Unpacks a zip archive with libzip below a folder. Each raw entry name is decoded and checked;
 * every accepted file becomes a Job that writes into a ".zelpart" file beside its target. Jobs are
 * shared among worker threads by size. The calling thread reuses the already open archive, while
 * each helper opens its own. The first failure sets a shared stop flag that every worker checks
 * before each block. Only when all jobs succeed and the commit check passes are the parts renamed
 * onto their targets; otherwise every part is removed.
 */
#include "update/ZipUnpack.h"

#include "core/ZelError.h"
#include "platform/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace zel {

namespace {

// Windows drops trailing dots and blanks from a name, so ". ." or "..." climbs as ".." does.
bool climbs(const QString &component)
{
    // A lone "." passes here and is dropped later, while "..", "..." and ". ." are refused; a
    // single blank is neither.
    return component.size() > 1
           && std::all_of(component.begin(), component.end(), [](QChar c) { return c == u'.' || c == u' '; });
}

QString decodeName(QByteArrayView raw)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString name = utf8.decode(raw);
    // Any invalid UTF-8 sequence makes the whole name fall back to the ANSI code page, so names
    // are never half decoded.
    return utf8.hasError() ? AnsiCodec::toUnicode(raw) : name;
}

struct ArchiveCloser {
    // zip_discard frees the handle without writing anything back, which suits a read-only archive.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

Archive openArchive(const QString &path)
{
    int code = 0;
    // No ZIP_CHECKCONS: it refuses sound archives whose local headers defer their sizes to a
    // data descriptor (as libarchive and streaming zippers write them). Each entry's data is
    // still checked against its CRC and size while it unpacks.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        // libzip's numeric open error is turned into text before the throw.
        throw ZelError(QStringLiteral("%1: not a readable zip archive (%2)").arg(path, reason));
    }
    return Archive(archive);
}

struct Job {
    zip_uint64_t index;
    QString name;
    QString target;
    QString part;
    qint64 size;
    bool executable;
};

// Past its declared size an entry is damaged; the margin only lets the read notice it.
constexpr qint64 kOverrun = 64 * 1024;

void unpackEntry(zip_t *archive, const Job &job, const std::atomic<bool> &stop)
{
    QDir().mkpath(QFileInfo(job.target).path());
    QFile out(job.part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ZelError(QStringLiteral("%1: %2").arg(job.part, out.errorString()));
    zip_file_t *entry = zip_fopen_index(archive, job.index, 0);
    if (!entry)
        throw ZelError(QStringLiteral("%1: %2").arg(job.name, QString::fromLocal8Bit(zip_strerror(archive))));
    // The entry closes on every exit, including each throw below.
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> closer(entry, zip_fclose);
    static constexpr qint64 kBlock = 256 * 1024;
    std::unique_ptr<char[]> buffer(new char[kBlock]);
    qint64 written = 0;
    for (;;) {
        // Checked once per 256 KiB block, so a stop takes effect within one block's read.
        if (stop.load(std::memory_order_relaxed))
            throw ZelError(QStringLiteral("unpacking stopped"));
        const zip_int64_t n = zip_fread(entry, buffer.get(), kBlock);
        if (n < 0)
            throw ZelError(
                QStringLiteral("%1: %2").arg(job.name, QString::fromLocal8Bit(zip_file_strerror(entry))));
        if (n == 0)
            break;
        written += n;
        // written counts bytes read, so the block that crosses the margin is never written.
        // Example: a 100 KiB entry that inflates past 164 KiB stops here, and the size check below
        // throws.
        if (written > job.size + kOverrun)
            break;
        if (out.write(buffer.get(), n) != n)
            throw ZelError(QStringLiteral("%1: %2").arg(job.part, out.errorString()));
    }
    // This also catches an entry that ends short of its declared size.
    if (written != job.size)
        throw ZelError(QStringLiteral("%1: the entry does not hold the %2 bytes it declares")
                           .arg(job.name)
                           .arg(job.size));
    if (!out.flush())
        throw ZelError(QStringLiteral("%1: %2").arg(job.part, out.errorString()));
    // The bit is set on the part file and travels with it through the rename.
    if (job.executable)
        out.setPermissions(out.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    out.close();
    // close flushes and can still fail, which this check catches.
    if (out.error() != QFileDevice::NoError)
        throw ZelError(QStringLiteral("%1: %2").arg(job.part, out.errorString()));
}

// Longest entries first, each to the least loaded worker.
std::vector<std::vector<const Job *>> share(const std::vector<Job> &jobs, int workers)
{
    // Pointers into jobs stay valid because jobs is not changed while the lists are in use.
    std::vector<const Job *> order;
    for (const Job &job : jobs)
        order.push_back(&job);
    std::stable_sort(order.begin(), order.end(),
                     [](const Job *a, const Job *b) { return a->size > b->size; });
    auto lists = std::vector<std::vector<const Job *>>(std::size_t(workers));
    std::vector<qint64> load(std::size_t(workers), qint64(0));
    for (const Job *job : order) {
        // On ties min_element picks the lowest index, so list 0, run by the calling thread, always
        // gets the largest entry.
        const auto least = std::size_t(std::min_element(load.begin(), load.end()) - load.begin());
        lists[least].push_back(job);
        // The +1 spreads empty entries too. Example with 2 workers and sizes 5,3,3,1: 5 goes to w0
        // (load 6), 3 to w1 (4), 3 to w1 (8), and 1 to w0 (8).
        load[least] += job->size + 1;
    }
    return lists;
}

} // namespace

std::optional<ZipEntryPath> CheckZipEntryName(QByteArrayView rawName)
{
    if (rawName.isEmpty() || rawName.contains('\0'))
        return std::nullopt;
    QString name = decodeName(rawName);
    name.replace(u'\\', u'/');
    // Any colon is refused, which covers drive names such as "C:".
    if (name.startsWith(u'/') || name.contains(u':'))
        return std::nullopt;
    ZipEntryPath path;
    path.directory = name.endsWith(u'/');
    QStringList kept;
    // SkipEmptyParts folds "a//b" into "a/b" and drops the trailing slash already noted in
    // directory.
    for (const QString &component : name.split(u'/', Qt::SkipEmptyParts)) {
        if (climbs(component))
            return std::nullopt;
        if (component != u".")
            kept.append(component);
    }
    // Names made only of "." steps or slashes, such as "./", leave nothing and are refused.
    if (kept.isEmpty())
        return std::nullopt;
    path.relative = kept.join(u'/');
    return path;
}

ZipUnpacked UnpackZip(const QString &archivePath, const QString &destFolder, int threads,
                      const std::atomic<bool> *abort, const ZipCommitCheck &beforeCommit)
{
    const Archive archive = openArchive(archivePath);
    const QDir dest(destFolder);
    if (!dest.mkpath(QStringLiteral(".")))
        throw ZelError(QStringLiteral("%1: cannot create the folder").arg(destFolder));
    ZipUnpacked result;
    std::vector<Job> jobs;
    std::map<QString, std::size_t> byTarget; // a later entry of the same name replaces an earlier one
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        const char *raw = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
        if (!raw)
            throw ZelError(QStringLiteral("%1: entry %2 has no name").arg(archivePath).arg(i));
        // The decoded name is used in messages and in the refused list.
        const QString shown = decodeName(raw);
        const std::optional<ZipEntryPath> path = CheckZipEntryName(raw);
        if (!path) {
            result.refused.append(shown);
            continue;
        }
        const QString target = dest.filePath(path->relative);
        if (path->directory) {
            // Folders are made at once, before any file, and stay even if the unpack later fails.
            if (!QDir().mkpath(target))
                throw ZelError(QStringLiteral("%1: cannot create the folder").arg(target));
            continue;
        }
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            throw ZelError(QStringLiteral("%1: entry %2 cannot be read").arg(archivePath, shown));
        // This bound keeps job.size + kOverrun in unpackEntry from overflowing qint64.
        if (stat.size > zip_uint64_t(std::numeric_limits<qint64>::max() - kOverrun))
            throw ZelError(
                QStringLiteral("%1: entry %2 declares an impossible size").arg(archivePath, shown));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive.get(), index, 0, &system, &attributes);
        // For Unix-made entries the mode bits sit in the upper 16 bits of the external attributes.
        const bool executable =
            system == ZIP_OPSYS_UNIX && ((attributes >> 16) & (S_IXUSR | S_IXGRP | S_IXOTH));
        Job job{index, shown, target, target + QStringLiteral(".zelpart"), qint64(stat.size), executable};
        if (const auto earlier = byTarget.find(target); earlier != byTarget.end())
            jobs[earlier->second] = std::move(job);
        else {
            byTarget.emplace(target, jobs.size());
            jobs.push_back(std::move(job));
        }
    }

    // Example: threads 4 with 2 jobs gives 2 workers; with no jobs it still gives 1, so lists[0]
    // exists.
    const int workers = std::clamp<int>(threads, 1, std::max<int>(1, int(jobs.size())));
    std::atomic<bool> stop = false;
    std::mutex failureLock;
    std::optional<ZelError> failure;
    const auto work = [&](const std::vector<const Job *> &list, zip_t *shared) {
        try {
            Archive own;
            zip_t *reader = shared;
            if (!reader) {
                own = openArchive(archivePath);
                reader = own.get();
            }
            for (const Job *job : list) {
                // Setting stop makes unpackEntry throw before its first read, so an abort ends the
                // worker's list.
                if (abort && abort->load())
                    stop = true;
                unpackEntry(reader, *job, stop);
            }
        } catch (const ZelError &e) {
            stop = true;
            const std::lock_guard lock(failureLock);
            // Only the first error is kept; later ones are usually the "unpacking stopped" that it
            // caused.
            if (!failure)
                failure = e;
        }
    };
    const auto lists = share(jobs, workers);
    std::vector<std::thread> helpers;
    for (std::size_t w = 1; w < lists.size(); ++w)
        helpers.emplace_back(work, std::cref(lists[w]), nullptr);
    work(lists[0], archive.get());
    for (std::thread &helper : helpers)
        helper.join();

    // The commit check runs only after every job succeeded, with each target mapped to its part.
    if (!failure && beforeCommit) {
        QHash<QString, QString> partOfTarget;
        for (const Job &job : jobs)
            partOfTarget.insert(job.target, job.part);
        try {
            beforeCommit(partOfTarget);
        } catch (const ZelError &e) {
            failure = e;
        }
    }
    if (failure) {
        for (const Job &job : jobs)
            QFile::remove(job.part);
        throw *failure;
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(jobs[i].part).toStdString(),
                                QFile::encodeName(jobs[i].target).toStdString(), error);
        if (error) {
            // Targets renamed before the failure stay replaced; only the remaining parts are
            // removed.
            for (std::size_t j = i; j < jobs.size(); ++j)
                QFile::remove(jobs[j].part);
            throw ZelError(
                QStringLiteral("%1: %2").arg(jobs[i].target, QString::fromStdString(error.message())));
        }
        result.written.append(jobs[i].target);
    }
    return result;
}

} // namespace zel
