[playlist]
NumberOfEntries=1
File1=a
File2=b
