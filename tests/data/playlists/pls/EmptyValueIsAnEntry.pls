[playlist]
File1=a
File2=
File3=c
