#pragma once

#include <QSet>
#include <QString>

#include <optional>

// The domain of an e-mail address: the address is split at every "@", empty pieces dropped;
// with exactly two pieces left the second one, as written (letter case kept), otherwise none.
std::optional<QString> emailDomain(const QString &address);

// The 14 public free-mail domains, in lower case: an address there is a personal one.
const QSet<QString> &personalEmailDomains();

// Whether a demo-workspace user's address counts as a work address: it has a domain, and that
// domain in lower case is no free-mail domain. Otherwise it is treated as personal.
bool isWorkEmailAddress(const QString &address);
