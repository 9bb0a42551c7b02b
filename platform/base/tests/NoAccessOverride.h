// A folder without write permission refuses a test run as root too: root's power to pass over
// the permissions of files is set aside for one action.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace test_folders {

// Runs the action with the permissions of files binding this thread, as they bind any user: the
// capabilities that let root write where the mode forbids it are out of effect for the action
// and back afterwards. Under another user nothing changes, since they are not in effect then.
template <class Action> auto WithoutAccessOverride(Action action) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct before[_LINUX_CAPABILITY_U32S_3] = {};
    const bool read = ::syscall(SYS_capget, &header, before) == 0;
    if (read) {
        __user_cap_data_struct without[_LINUX_CAPABILITY_U32S_3];
        for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i)
            without[i] = before[i];
        without[0].effective &=
            ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        ::syscall(SYS_capset, &header, without);
    }
    auto result = action();
    if (read)
        ::syscall(SYS_capset, &header, before);
    return result;
}

} // namespace test_folders
