/*
 * Reads one key from the [Desktop Entry] group of a desktop file, splits an Exec value into
 * arguments, and builds an Exec value back from a path. Reading works in two steps.
 * desktopEntryValue first resolves the string escapes and keeps any other backslash. splitExec
 * then applies the Exec quoting and drops field codes. execFieldForPath writes the same two levels
 * in reverse order, so a path it writes comes back unchanged through both readers.
 */
#include "uninstaller/desktop_entry.h"

#include <QList>

namespace kvm::uninstall {

namespace {

// A backslash at the very end has no next character and is copied as it is. Example: the raw text
// a\sb gives "a b", while \" keeps both characters for splitExec.
QString unescapeString(const QString& raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= raw.size()) {
            out.append(c);
            continue;
        }
        const QChar n = raw.at(++i);
        switch (n.unicode()) {
        case 's': out.append(QLatin1Char(' ')); break;
        case 'n': out.append(QLatin1Char('\n')); break;
        case 't': out.append(QLatin1Char('\t')); break;
        case 'r': out.append(QLatin1Char('\r')); break;
        case '\\': out.append(QLatin1Char('\\')); break;
        default:
            // Not a string escape: the backslash belongs to the next level
            // (Exec quoting), so it stays.
            out.append(QLatin1Char('\\'));
            out.append(n);
        }
    }
    return out;
}

}  // namespace

// Only the first matching line counts. Group headers switch inEntry on and off, so the same key in
// another group is never returned. A line without '=', or one starting with '=', is skipped.
// Because the whole trimmed left side is compared, Exec[de] does not match Exec.
QString desktopEntryValue(const QByteArray& content, const QString& key) {
    const QList<QByteArray> lines = content.split('\n');
    bool inEntry = false;
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
        if (trimmed.startsWith('[')) {
            inEntry = trimmed == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) continue;
        if (QString::fromUtf8(line.left(eq)).trimmed() != key) continue;
        return unescapeString(QString::fromUtf8(line.mid(eq + 1)).trimmed());
    }
    return QString();
}

QStringList splitExec(const QString& exec, bool* ok) {
    QStringList args;
    QString current;
    bool inArg = false;
    bool quoted = false;
    // Turns the collected characters into one argument. %% becomes %, any other %x is dropped, and
    // a % at the very end stays. Example: x%f.txt gives x.txt and %U gives nothing, while "" still
    // gives an empty argument because nothing was dropped.
    auto finish = [&] {
        if (!inArg) return;
        QString arg;
        arg.reserve(current.size());
        bool dropped = false;
        for (qsizetype i = 0; i < current.size(); ++i) {
            if (current.at(i) == QLatin1Char('%') && i + 1 < current.size()) {
                const QChar code = current.at(++i);
                if (code == QLatin1Char('%')) arg.append(code);
                else dropped = true;
                continue;
            }
            arg.append(current.at(i));
        }
        // An argument made only of a field code (%f, %U, ...) disappears.
        if (!(dropped && arg.isEmpty())) args.append(arg);
        current.clear();
        inArg = false;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size() &&
                       QStringLiteral("\"`$\\").contains(exec.at(i + 1))) {
                current.append(exec.at(++i));
            } else {
                current.append(c);
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            finish();
            continue;
        }
        inArg = true;
        // A quote can open in the middle of a word, so a"b c"d is the single argument ab cd.
        // Outside quotes a backslash is an ordinary character.
        if (c == QLatin1Char('"')) quoted = true;
        else current.append(c);
    }
    // ok is set before the last finish, so an unterminated quote still returns its partial last
    // argument.
    if (ok) *ok = !quoted;
    finish();
    return args;
}

QString execFieldForPath(const QString& path) {
    QString quoted;
    for (const QChar c : path) {
        if (QStringLiteral("\"`$\\").contains(c)) quoted.append(QLatin1Char('\\'));
        quoted.append(c);
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // The Exec escapes come first, and then this step doubles every backslash, including the ones
    // just added. Example: /a/x$y is written as "/a/x\\$y".
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

}  // namespace kvm::uninstall
