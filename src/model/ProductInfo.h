#pragma once

#include <QString>

// Fixed texts about the product that written files carry.
namespace ProductInfo {

// The maker's web site, named in the comments of written instruments.
inline QString makerWebAddress()
{
    return QStringLiteral("https://zonaris.org");
}

// The web domain of the vendor of the Unify host, named in the header of SFZ
// files written in the Unify compatibility mode.
inline QString unifyVendorDomain()
{
    return QStringLiteral("PlugInGuru.com");
}

} // namespace ProductInfo
