#pragma once
// Contract ids: the host's contract namespace followed by a path ending in ";1".
// The namespace is one setting shared by the library and the host.
#define HOST_CONTRACT_NAMESPACE L"@tesavo.com/"
#define HOST_CONTRACT(path) HOST_CONTRACT_NAMESPACE path
