using System.Collections.Generic;

namespace Kxlib
{
    /// <summary>Job files on disk: tested and read back as decoded items.</summary>
    public static class JobFile
    {
        /// <summary>True for a job file, false for another file; KxException when it
        /// cannot be read.</summary>
        public static bool IsJobFile(string path, Session session = null)
        {
            uint status = (session ?? Session.Default).Run(() => Native.KX_IsValidUFile(path));
            if (status > 1) throw new KxException("KX_IsValidUFile", status);
            return status == 0;
        }

        /// <summary>Every item of a job file, in file order.</summary>
        public static List<JobItem> Read(string path, Session session = null)
        {
            var items = new List<JobItem>();
            // The item list and its walk are the session's: loaded, walked and released in
            // one selection.
            (session ?? Session.Default).Run(() =>
            {
                KxException.Check("KX_UFile_Load", Native.KX_UFile_Load(path));
                try
                {
                    Native.KX_JobDataItem item;
                    for (ushort status = Native.KX_UFile_GetFirstData(out item); status == 0;
                         status = Native.KX_UFile_GetNextData(out item))
                    {
                        items.Add(new JobItem(item));
                    }
                }
                finally
                {
                    Native.KX_UFile_Release();
                }
                return 0;
            });
            return items;
        }
    }
}
