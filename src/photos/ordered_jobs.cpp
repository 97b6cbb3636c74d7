#include "photos/ordered_jobs.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <algorithm>

namespace kvm::photos {

QThreadPool& photoPool(int workers) {
    // Owned by the application, so its threads end before Qt's own
    // per-thread data is torn down at exit.
    static QPointer<QThreadPool> pool;
    if (!pool) pool = new QThreadPool(QCoreApplication::instance());
    pool->setMaxThreadCount(workers > 0 ? workers : std::max(1, QThread::idealThreadCount()));
    return *pool;
}

}  // namespace kvm::photos
