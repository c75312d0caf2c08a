/*
 * Adds the rows of a data-driven test that runs once for each way of limiting the bodies being
 * received at once. Each row is a copy of base with only the fields for its limit changed.
 */
#include "support/bodies_in_flight.h"

#include <QTest>

void addBodiesInFlightRows(const ConnectionLimits &base, BodiesInFlight all, std::optional<BodiesInFlight> perHolder)
{
    QTest::addColumn<ConnectionLimits>("limits");
    ConnectionLimits bytes = base;
    bytes.maxBodyBytesInFlight = all.bytes;
    if (perHolder)
        bytes.maxBodyBytesInFlightPerHolder = perHolder->bytes;
    QTest::newRow("bytes") << bytes;
    ConnectionLimits largeJson = base;
    // A body counts as large from half the largest allowed body: a maxBodyBytes of 1000 makes 500
    // bytes or more large.
    largeJson.largeJsonBodyBytes = base.maxBodyBytes / 2;
    largeJson.maxLargeJsonBodies = all.largeJsonBodies;
    if (perHolder)
        largeJson.maxLargeJsonBodiesPerHolder = perHolder->largeJsonBodies;
    QTest::newRow("large JSON bodies") << largeJson;
}
