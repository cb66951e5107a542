[playlist]
File=x
File1a=x
Files1=x
File 1=x
File1=a
